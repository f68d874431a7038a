#pragma once
// The transfer library's one-time global start, shared by every session.

namespace platform::net {

// Starts the library on the first call (thread-safe); false when it could not start.
bool curl_library_ready();

}  // namespace platform::net
