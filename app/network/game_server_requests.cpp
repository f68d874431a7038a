/*
 * Builds and sends GET requests to the information server. RequestInfoServer puts the account in
 * front of the caller's query and passes it to QueryInfoServer, which assembles the address, adds
 * the product query and reads the answer through an HttpClient. The encoders at the top copy
 * encoded text into a caller's buffer or a new block.
 */
#include "app/network/game_server_requests.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/network/http_client.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "vlib/log.h"

namespace {

// Counts the terminator, so an address of up to 2,087 characters is accepted.
constexpr size_t kInfoUrlBytes = 2088;


// Uses malloc because callers release the block with std::free; null when memory runs out.
char* NewBlock(const std::string& text) {
  auto* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

}  // namespace

char* UrlEncode(const char* text, char* out, size_t max) {
  const std::string encoded = UrlEncodeText(text ? text : "");
  if (!out) return NewBlock(encoded);
  if (max == 0) {
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
  } else {
    // Ten encoded characters with max 8 give seven characters and a terminator; max 1 gives an
    // empty string.
    const size_t n = std::min(encoded.size(), max - 1);
    std::memcpy(out, encoded.data(), n);
    out[n] = '\0';
  }
  return out;
}

char* EncodeBase64(const void* data, size_t length, char* out, bool escape) {
  const std::string encoded = EncodeBase64Text(data, data ? length : 0, escape, true);
  if (!out) return NewBlock(encoded);
  std::memcpy(out, encoded.c_str(), encoded.size() + 1);
  return out;
}

// Each 32-bit word holds two numbers. MS 0x00020005 and LS 0x00030007 give major=2, minor=5 and
// revision=3; the low half of LS, 7, is not sent.
char* FormatProductQuery(char* buffer, const FixedFileVersion& version) {
  std::snprintf(buffer, kProductQueryBytes, "product=%s&type=%s&major=%d&minor=%d&revision=%d", kProductId,
                kBuildType, static_cast<int>(version.productVersionMS >> 16),
                static_cast<int>(version.productVersionMS & 0xFFFF), static_cast<int>(version.productVersionLS >> 16));
  return buffer;
}

char* BuildProductQuery(char* buffer) {
  // The next call with a null buffer on the same thread overwrites this text, so it must be used
  // or copied at once.
  thread_local char shared[kProductQueryBytes];
  if (!buffer) buffer = shared;
  const FixedFileVersion* version = GetExeFileVersion();
  return FormatProductQuery(buffer, version ? *version : FixedFileVersion{0, 0, 0, 0});
}

bool QueryInfoServer(const char* path, const char* extra, char* answer) {
  if (!ConnectNetwork || !answer) return false;
  std::string url;
  if (!GetInfoServerUrl(url, "QueryInfoServer")) return false;
  if (path) url += std::string(kProductId) + "/" + path;
  // The address may already carry a query, from its base or from path. The extra text is appended
  // as it stands, so the caller must have encoded it.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += BuildProductQuery(nullptr);
  if (extra && *extra) url += std::string("&") + extra;
  if (url.size() >= kInfoUrlBytes) return false;

  HttpClient client;
  bool ok = false;
  uint32_t count = 0;
  // Collected aside so that a failed read leaves the caller's answer untouched.
  std::string received(kInfoAnswerBytes, '\0');
  // Read fails on an empty answer, a status outside 200 to 299, or more than kInfoAnswerBytes, so
  // count fits the answer with one byte left for the terminator.
  if (client.HasInternet() && client.OpenUrl(url.c_str()) &&
      client.Read(received.data(), kInfoAnswerBytes, &count, false)) {
    std::memcpy(answer, received.data(), count);
    answer[count] = '\0';
    ok = true;
  }
  client.Close();
  return ok;
}

std::string RequestInfoServer(const char* path, const char* query) {
  // The server knows its players by their account record; the shell holds none, and a request
  // without one is not sent.
  const std::string& account = ShellAccountRecord();
  if (!ConnectNetwork || account.empty()) return {};
  std::string base;
  if (!GetInfoServerUrl(base, "RequestInfoServer")) return {};
  if (base.size() < 8 || strncasecmp(base.c_str(), "https://", 8) != 0) {
    LogPrintf("RequestInfoServer: the information server is not an https address; the request is skipped.");
    return {};
  }
  std::string extra = "account=" + EncodeBase64Text(account.data(), account.size(), true, false);
  if (query && *query) extra += std::string("&") + query;
  char answer[kInfoAnswerBytes + 1];
  if (!QueryInfoServer(path, extra.c_str(), answer)) return {};
  return std::string(answer, std::min(std::strlen(answer), kInfoAnswerBytes - 1));
}

const std::string& ShellAccountRecord() {
  static const std::string none;
  return none;
}
