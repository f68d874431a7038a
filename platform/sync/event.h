#pragma once
// Events with manual and auto reset, and waits for one or all of several events.
#include <cstdint>
#include <vector>

namespace platform::sync {

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr uint32_t kWaitObject0 = 0;        // + index of the signalled event
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

struct EventWaitLink;

class Event {
 public:
  Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), set_(initially_set) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  bool is_set() const;
  // Waits up to `timeout_ms` (kInfinite: for ever); true when the event was (or became) set.
  // An auto-reset event is reset by the wait that sees it.
  bool wait(uint32_t timeout_ms);

 private:
  friend uint32_t WaitForEvents(const std::vector<Event*>&, bool, uint32_t);
  friend struct EventWaitLink;
  bool manual_reset_;
  // Both guarded by the one lock all events share, so waits on several events stay simple.
  bool set_;
  // The waits now blocked on this event: a set wakes these alone, not every waiting thread.
  EventWaitLink* waiters_ = nullptr;
};

// Waits for any (wait_all false) or all events; kWaitObject0 + index, kWaitTimeout or kWaitFailed.
uint32_t WaitForEvents(const std::vector<Event*>& events, bool wait_all, uint32_t timeout_ms);

}  // namespace platform::sync
