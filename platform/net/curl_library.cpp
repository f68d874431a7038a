#include "platform/net/curl_library.h"

#include <curl/curl.h>

namespace platform::net {

bool curl_library_ready() {
  // Never cleaned up: other threads may still hold requests while static objects go away.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace platform::net
