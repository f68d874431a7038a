#pragma once
// Splitting an http or https address into its parts, and putting a server address and an
// object name back together.
#include <cstdint>
#include <string>

namespace platform::net {

// Scheme numbers of the split (Windows numbers).
inline constexpr int kSchemeUnknown = -1;
inline constexpr int kSchemeHttp = 3;
inline constexpr int kSchemeHttps = 4;

struct UrlParts {
  int scheme_number = kSchemeUnknown;
  std::string scheme;
  std::string host;
  uint16_t port = 0;      // the scheme's default port when the address names none
  std::string user_name;
  std::string password;
  std::string path;       // "/" at least
  std::string extra;      // "?query" and "#fragment" as written, or empty
};

// False (with last_error kErrorInvalidUrl, or kErrorUnrecognizedScheme for a scheme other
// than http and https) when the address cannot be split. Dot segments of the path are kept.
bool split_url(const std::string& url, UrlParts& parts);

// Where a request goes when it names only an object ("/path?query") on a server.
struct ServerAddress {
  bool secure = false;
  std::string host;
  uint16_t port = 0;
  std::string user_name;
  std::string password;

  // The full address of `object_name` on this server; an object name that is itself a full
  // address ("scheme://...") is taken as it is.
  std::string url_for(const std::string& object_name) const;
};

}  // namespace platform::net
