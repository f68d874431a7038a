#include "platform/sync/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::sync {
namespace {

std::mutex& events_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& events_changed() {
  static std::condition_variable changed;
  return changed;
}

// Runs `ready` under the events lock until it holds or the time-out passes.
template <typename Ready>
bool wait_until(std::unique_lock<std::mutex>& lock, uint32_t timeout_ms, Ready ready) {
  if (timeout_ms == kInfinite) {
    events_changed().wait(lock, ready);
    return true;
  }
  return events_changed().wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

}  // namespace

void Event::set() {
  {
    std::lock_guard lock(events_mutex());
    set_ = true;
  }
  events_changed().notify_all();
}

void Event::reset() {
  std::lock_guard lock(events_mutex());
  set_ = false;
}

bool Event::is_set() const {
  std::lock_guard lock(events_mutex());
  return set_;
}

bool Event::wait(uint32_t timeout_ms) {
  std::unique_lock lock(events_mutex());
  if (!wait_until(lock, timeout_ms, [this] { return set_; })) return false;
  if (!manual_reset_) set_ = false;
  return true;
}

uint32_t WaitForEvents(const std::vector<Event*>& events, bool wait_all, uint32_t timeout_ms) {
  if (events.empty()) return kWaitFailed;
  for (Event* e : events)
    if (!e) return kWaitFailed;
  std::unique_lock lock(events_mutex());
  size_t signalled = 0;
  auto ready = [&] {
    if (wait_all) {
      for (Event* e : events)
        if (!e->set_) return false;
      return true;
    }
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i]->set_) {
        signalled = i;
        return true;
      }
    }
    return false;
  };
  if (!wait_until(lock, timeout_ms, ready)) return kWaitTimeout;
  if (wait_all) {
    for (Event* e : events)
      if (!e->manual_reset_) e->set_ = false;
    return kWaitObject0;
  }
  if (!events[signalled]->manual_reset_) events[signalled]->set_ = false;
  return kWaitObject0 + static_cast<uint32_t>(signalled);
}

}  // namespace platform::sync
