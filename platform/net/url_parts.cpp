/*
 * Splits addresses with libcurl's URL parser and builds them again from a server and an object
 * name. split_url() has curl parse the text, copies out each part through get_part(), then adds
 * its own rules for scheme, port and path. User name, password, path and query stay
 * percent-encoded as given, and url_for() inserts its fields without encoding them.
 */
#include "platform/net/url_parts.h"

#include <curl/curl.h>

#include <memory>

#include "platform/net/curl_library.h"
#include "platform/net/net_errors.h"

namespace platform::net {

namespace {

// Lets unique_ptr release the curl handle on each of the early returns in split_url().
struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// One part of a parsed address; an absent part is empty.
bool get_part(CURLU* handle, CURLUPart which, unsigned flags, std::string& out) {
  // Curl allocates the text, so it is copied and then given back through curl_free(). The codes
  // listed below mean "not present" and count as success; a missing scheme or host does not.
  char* text = nullptr;
  const CURLUcode code = curl_url_get(handle, which, &text, flags);
  if (code != CURLUE_OK) {
    out.clear();
    return code == CURLUE_NO_USER || code == CURLUE_NO_PASSWORD || code == CURLUE_NO_QUERY ||
           code == CURLUE_NO_FRAGMENT || code == CURLUE_NO_PORT;
  }
  out = text;
  curl_free(text);
  return true;
}

bool equals_ignoring_case(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both strings must end together: "http" against "https" stops at i = 4 with 's' left over and
  // is unequal.
  return i == a.size() && b[i] == '\0';
}

}  // namespace

bool split_url(const std::string& url, UrlParts& parts) {
  // Cleared first so that nothing from an earlier split remains. After a failure some parts may
  // already be filled, so only a true result makes them usable.
  parts = UrlParts{};
  if (!curl_library_ready()) {
    set_last_error(kErrorInternal);
    return false;
  }
  std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
  if (!handle) {
    set_last_error(kErrorNotEnoughMemory);
    return false;
  }
  // Without CURLU_PATH_AS_IS curl would shorten "/a/../b" to "/b".
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
    set_last_error(kErrorInvalidUrl);
    return false;
  }
  std::string port, query, fragment;
  if (!get_part(handle.get(), CURLUPART_SCHEME, 0, parts.scheme) ||
      !get_part(handle.get(), CURLUPART_HOST, 0, parts.host) ||
      !get_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port) ||
      !get_part(handle.get(), CURLUPART_USER, 0, parts.user_name) ||
      !get_part(handle.get(), CURLUPART_PASSWORD, 0, parts.password) ||
      !get_part(handle.get(), CURLUPART_PATH, 0, parts.path) ||
      !get_part(handle.get(), CURLUPART_QUERY, 0, query) ||
      !get_part(handle.get(), CURLUPART_FRAGMENT, 0, fragment)) {
    set_last_error(kErrorInvalidUrl);
    return false;
  }
  if (equals_ignoring_case(parts.scheme, "http")) {
    parts.scheme_number = kSchemeHttp;
  } else if (equals_ignoring_case(parts.scheme, "https")) {
    parts.scheme_number = kSchemeHttps;
  } else {
    set_last_error(kErrorUnrecognizedScheme);
    return false;
  }
  unsigned long number = 0;
  for (char c : port) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<unsigned long>(c - '0');
    // Stopping here keeps the number from overflowing on long digit strings. "70000" reaches 70000
    // and is refused below, as is port 0.
    if (number > 65535) break;
  }
  if (port.empty() || number == 0 || number > 65535) {
    set_last_error(kErrorInvalidUrl);
    return false;
  }
  parts.port = static_cast<uint16_t>(number);
  if (parts.path.empty()) parts.path = "/";
  // "a=1" and "top" give "?a=1#top"; a fragment alone gives "#top".
  if (!query.empty()) parts.extra = "?" + query;
  if (!fragment.empty()) parts.extra += "#" + fragment;
  return true;
}

std::string ServerAddress::url_for(const std::string& object_name) const {
  if (object_name.find("://") != std::string::npos) return object_name;
  std::string url = secure ? "https://" : "http://";
  if (!user_name.empty() || !password.empty()) {
    url += user_name;
    if (!password.empty()) url += ":" + password;
    url += "@";
  }
  // An IPv6 literal keeps its brackets through the split; a bare one gets them back here.
  if (host.find(':') != std::string::npos && host.front() != '[') url += "[" + host + "]";
  else url += host;
  url += ":" + std::to_string(port);
  if (object_name.empty() || object_name.front() != '/') url += "/";
  url += object_name;
  return url;
}

}  // namespace platform::net
