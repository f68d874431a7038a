/*
 * Implements events on one process-wide mutex, with a private condition variable for each blocked
 * wait. A wait that cannot finish at once links itself into the list of every event it waits for;
 * set() raises the flag and notifies the waits on that event's list, which then test their
 * condition again. Because flags and lists change only under the shared mutex, a wait on several
 * events sees them in one consistent state.
 */
#include "platform/sync/event.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform::sync {
namespace {

// Constructed on first use, so an event used during static initialisation still finds a working
// mutex.
std::mutex& events_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// One blocked wait's entry in the list of one of the events it waits for.
struct EventWaitLink {
  std::condition_variable* wake = nullptr;
  EventWaitLink* next = nullptr;

  static void Add(Event& event, EventWaitLink& link) {
    link.next = event.waiters_;
    event.waiters_ = &link;
  }
  static void Remove(Event& event, EventWaitLink& link) {
    for (EventWaitLink** at = &event.waiters_; *at; at = &(*at)->next) {
      if (*at == &link) {
        *at = link.next;
        return;
      }
    }
  }
  static void WakeAll(const Event& event) {
    // One thread sleeps on each condition variable, so notify_one is enough. The caller must hold
    // the events lock, which keeps the waiting threads from unlinking and destroying their links
    // during the walk.
    for (EventWaitLink* link = event.waiters_; link; link = link->next) link->wake->notify_one();
  }
};

namespace {

// Blocks under the events lock until `ready` holds or the time-out passes, listed on every event
// of `events` meanwhile so that only their sets wake it.
template <typename Ready>
bool wait_until(std::unique_lock<std::mutex>& lock, Event* const* events, size_t count, uint32_t timeout_ms,
                Ready ready) {
  if (ready()) return true;
  if (timeout_ms == 0) return false;
  std::condition_variable wake;
  constexpr size_t kOnStack = 8;
  EventWaitLink onStack[kOnStack];
  std::unique_ptr<EventWaitLink[]> onHeap;
  EventWaitLink* links = onStack;
  if (count > kOnStack) {
    onHeap = std::make_unique<EventWaitLink[]>(count);
    links = onHeap.get();
  }
  for (size_t i = 0; i < count; ++i) {
    links[i].wake = &wake;
    EventWaitLink::Add(*events[i], links[i]);
  }
  bool held = true;
  if (timeout_ms == kInfinite) {
    wake.wait(lock, ready);
  } else {
    held = wake.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
  }
  // Needed after a time-out as much as after a wake: the links and `wake` end with this call, and
  // the events must not keep pointers to them. The lock is held again here, so the lists may be
  // changed.
  for (size_t i = 0; i < count; ++i) EventWaitLink::Remove(*events[i], links[i]);
  return held;
}

}  // namespace

void Event::set() {
  std::lock_guard lock(events_mutex());
  set_ = true;
  EventWaitLink::WakeAll(*this);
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
  Event* self = this;
  if (!wait_until(lock, &self, 1, timeout_ms, [this] { return set_; })) return false;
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
        // The lowest set index wins when several events are set; it is kept for the reset and the
        // result below.
        signalled = i;
        return true;
      }
    }
    return false;
  };
  if (!wait_until(lock, events.data(), events.size(), timeout_ms, ready)) return kWaitTimeout;
  // The auto-reset events are consumed together under the lock that the check ran under; a wait
  // that times out resets none of them.
  if (wait_all) {
    for (Event* e : events)
      if (!e->manual_reset_) e->set_ = false;
    return kWaitObject0;
  }
  if (!events[signalled]->manual_reset_) events[signalled]->set_ = false;
  return kWaitObject0 + static_cast<uint32_t>(signalled);
}

}  // namespace platform::sync
