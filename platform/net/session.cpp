/*
 * Holds the time limits and the connection switch shared by the whole process, and passes status
 * reports to a session's callback. A mutex guards the limits, so both values are read as one
 * consistent pair; the switch is a single atomic.
 */
#include "platform/net/session.h"

#include <atomic>
#include <mutex>

#include "platform/net/curl_library.h"
#include "platform/net/net_errors.h"

namespace platform::net {

namespace {

std::mutex timeouts_mutex;
Timeouts process_timeouts;
std::atomic<bool> connections_allowed{true};

}  // namespace

void set_timeouts(const Timeouts& timeouts) {
  std::lock_guard<std::mutex> lock(timeouts_mutex);
  process_timeouts = timeouts;
}

Timeouts current_timeouts() {
  std::lock_guard<std::mutex> lock(timeouts_mutex);
  return process_timeouts;
}

bool attempt_connect() { return connections_allowed.load(); }
void set_connections_allowed(bool allowed) { connections_allowed.store(allowed); }

std::unique_ptr<Session> Session::open() {
  if (!curl_library_ready()) {
    set_last_error(kErrorInternal);
    return nullptr;
  }
  return std::unique_ptr<Session>(new Session());
}

// The callback runs while the session is being destroyed, so it must not keep the pointer it
// receives.
Session::~Session() { report_status(0, kStatusHandleClosing, nullptr, 0); }

void Session::report_status(uintptr_t context, uint32_t status, const void* info,
                            uint32_t info_length) {
  if (callback_) callback_(this, context, status, info, info_length);
}

}  // namespace platform::net
