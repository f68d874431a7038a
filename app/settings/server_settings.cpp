/*
 * Reads a server's base address from the settings and checks it before a request may use it. Both
 * public functions share read_base_url and differ only in the setting's name. The checks run from
 * presence through characters to scheme, and each failure writes one log line and leaves `url`
 * empty.
 */
#include "app/settings/server_settings.h"

#include <cstring>

#include "app/settings/settings.h"
#include "vlib/log.h"
#include "vlib/registry_settings.h"

namespace {

// Longer addresses would not leave room for the product query in the request buffers.
constexpr uint32_t kMaxBaseUrlBytes = 1024;

// Only `text` is folded to lower case, so `prefix` must already be lower case.
bool starts_with_ignoring_case(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool read_base_url(const char* setting, std::string& url, const char* requester) {
  url.clear();
  // One byte more than the read may fill, so an address of the full 1024 bytes still has room for
  // its terminator.
  char buffer[kMaxBaseUrlBytes + 1] = {};
  uint32_t size = 0;
  if (!ReadSetting(kMainSettingsKey, kUserSettingsRoot, setting, buffer, kMaxBaseUrlBytes, &size) ||
      buffer[0] == '\0') {
    LogPrintf("%s: the server address (\"%s\" of \"main\") is not set or cannot be read; the request is skipped.",
              requester, setting);
    return false;
  }
  buffer[kMaxBaseUrlBytes] = '\0';
  std::string value(buffer);
  for (char c : value) {
    // The casts matter where char is signed: bytes from 0x80 up would otherwise compare as
    // negative.
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      LogPrintf("%s: the server address \"%s\" holds blanks or characters that are not ASCII; the request is skipped.",
                requester, setting);
      return false;
    }
  }
  if (!starts_with_ignoring_case(value, "http://") && !starts_with_ignoring_case(value, "https://")) {
    LogPrintf("%s: the server address \"%s\" is not an http or https address; the request is skipped.",
              requester, setting);
    return false;
  }
  // The scheme check has passed, so `value` is not empty and back() is defined.
  if (value.back() != '/') value += '/';
  url = value;
  return true;
}

}  // namespace

bool GetInfoServerUrl(std::string& url, const char* requester) {
  return read_base_url(kInfoServerUrlSetting, url, requester);
}

bool GetUpdateServerUrl(std::string& url, const char* requester) {
  return read_base_url(kUpdateServerUrlSetting, url, requester);
}
