#pragma once
// The Internet session every request belongs to (the game's "internet handle"), the time
// limits of every transfer, and the switch that says whether a connection may be attempted.
//
// Requests are blocking: each call returns when its work is done, failed or timed out. A
// session and the requests made from it belong to one thread.
#include <cstdint>
#include <memory>

namespace platform::net {

struct Timeouts {
  uint32_t connect_ms = 30000;  // to resolve the name and open the connection
  uint32_t stall_ms = 30000;    // longest time without a single byte moving before a transfer fails
};
// Process-wide; requests started afterwards use the new limits.
void set_timeouts(const Timeouts& timeouts);
Timeouts current_timeouts();

// Whether the system lets the program try to connect. There is no dial-up to ask here, so the
// answer is yes unless a test has switched connections off to stand for a machine without one.
bool attempt_connect();
void set_connections_allowed(bool allowed);

// Status numbers passed to a session's status callback.
inline constexpr uint32_t kStatusRequestSent = 31;        // info: the body length (uint64_t)
inline constexpr uint32_t kStatusResponseReceived = 41;   // info: the HTTP status code (int32_t)
inline constexpr uint32_t kStatusHandleClosing = 70;      // no info

class Session {
 public:
  using StatusCallback = void (*)(Session* session, uintptr_t context, uint32_t status,
                                  const void* info, uint32_t info_length);

  // A new session; null (with last_error set) when the transfer library cannot start.
  static std::unique_ptr<Session> open();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Called on the requesting thread while its requests run; null removes it.
  void set_status_callback(StatusCallback callback) { callback_ = callback; }
  void report_status(uintptr_t context, uint32_t status, const void* info, uint32_t info_length);

 private:
  Session() = default;
  StatusCallback callback_ = nullptr;
};

}  // namespace platform::net
