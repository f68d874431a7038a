#include "app/network/game_server_requests.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/network/http_client.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

constexpr size_t kInfoUrlBytes = 2088;


void AppendEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

char* NewBlock(const std::string& text) {
  auto* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

}  // namespace

std::string UrlEncodeText(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 1) * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\0') break;
    if (IsCp932LeadByte(c) && i + 1 < text.size() && text[i + 1] != '\0') {
      AppendEscape(out, c);
      AppendEscape(out, static_cast<unsigned char>(text[++i]));
    } else if (std::strchr(";/?:@&=+,$#%<>\"", c)) {
      AppendEscape(out, c);
    } else if (static_cast<signed char>(c) > 0x20) {
      out += static_cast<char>(c);
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

char* UrlEncode(const char* text, char* out, size_t max) {
  const std::string encoded = UrlEncodeText(text ? text : "");
  if (!out) return NewBlock(encoded);
  if (max == 0) {
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
  } else {
    const size_t n = std::min(encoded.size(), max - 1);
    std::memcpy(out, encoded.data(), n);
    out[n] = '\0';
  }
  return out;
}

std::string EncodeBase64Text(const void* data, size_t length, bool escape) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  const size_t characters = (length * 8 + 5) / 6;
  out.reserve(characters * 3 + characters / 76 * 2 + 4);
  size_t written = 0;
  auto put = [&](unsigned value) {
    const char c = kAlphabet[value & 0x3F];
    if (escape && c == '+') out += "%2b";
    else if (escape && c == '/') out += "%2f";
    else out += c;
    if (++written % 76 == 0) out += "\r\n";
  };
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    put(group >> 18);
    put(group >> 12);
    put(group >> 6);
    put(group);
  }
  if (length - i == 1) {
    const unsigned group = bytes[i] << 16;
    put(group >> 18);
    put(group >> 12);
  } else if (length - i == 2) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    put(group >> 18);
    put(group >> 12);
    put(group >> 6);
  }
  while (written % 4 != 0) {
    out += '=';
    ++written;
  }
  return out;
}

char* EncodeBase64(const void* data, size_t length, char* out, bool escape) {
  const std::string encoded = EncodeBase64Text(data, data ? length : 0, escape);
  if (!out) return NewBlock(encoded);
  std::memcpy(out, encoded.c_str(), encoded.size() + 1);
  return out;
}

char* FormatProductQuery(char* buffer, const FixedFileVersion& version) {
  std::snprintf(buffer, kProductQueryBytes, "product=%s&type=%s&major=%d&minor=%d&revision=%d", kProductId,
                kBuildType, static_cast<int>(version.productVersionMS >> 16),
                static_cast<int>(version.productVersionMS & 0xFFFF), static_cast<int>(version.productVersionLS >> 16));
  return buffer;
}

char* BuildProductQuery(char* buffer) {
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
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += BuildProductQuery(nullptr);
  if (extra && *extra) url += std::string("&") + extra;
  if (url.size() >= kInfoUrlBytes) return false;

  HttpClient client;
  bool ok = false;
  uint32_t count = 0;
  // Collected aside so that a failed read leaves the caller's answer untouched.
  std::string received(kInfoAnswerBytes, '\0');
  if (client.HasInternet() && client.OpenUrl(url.c_str()) &&
      client.Read(received.data(), kInfoAnswerBytes, &count, false)) {
    std::memcpy(answer, received.data(), count);
    answer[count] = '\0';
    ok = true;
  }
  client.Close();
  return ok;
}

std::string _RequestGameServer(const char* path, const char* extra) {
  char answer[kInfoAnswerBytes + 1];
  if (!QueryInfoServer(path, extra, answer)) return {};
  return answer;
}

std::string _UrlEncode(const char* text) {
  char encoded[4095];
  return UrlEncode(text, encoded, sizeof encoded);
}

std::string _EncodeBase64(const char* text, bool escape) {
  return EncodeBase64Text(text ? text : "", text ? std::strlen(text) : 0, escape);
}
