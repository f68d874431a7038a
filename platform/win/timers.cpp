/*
 * Keeps the timers of the whole process in one locked list that the message queue polls; nothing
 * here fires by itself. SetTimer stores a deadline and wakes the waiting thread,
 * MillisecondsUntilNextTimer tells how long the wait may last, and TakeDueTimer turns a passed
 * deadline into a WM_TIMER. Callbacks are handed on in the message and are not called under the
 * lock.
 */
#include "platform/win/timers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/queue_internal.h"

namespace platform::win {
namespace {

struct Timer {
  HWND window;
  uintptr_t id;
  UINT period;
  uint32_t due;
  TIMERPROC callback;
};

struct TimerList {
  std::mutex lock;
  std::vector<Timer> timers;  // in creation order, which decides between timers due together
  uintptr_t next_free_id = 1;
};

TimerList& Timers() {
  static TimerList list;
  return list;
}

// The signed difference survives the wrap of the 32-bit tick count: due 5 with now 0xFFFFFFFB
// leaves 10 ms, so it is not due. It holds while the two are less than 2^31 ms apart, about 24
// days.
bool IsDue(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now) <= 0; }

}  // namespace

uintptr_t SetTimer(HWND window, uintptr_t id, UINT period_ms, TIMERPROC callback) {
  const UINT period = std::max(period_ms, USER_TIMER_MINIMUM);
  const uint32_t due = GetTickCount() + period;
  TimerList& list = Timers();
  {
    std::lock_guard guard(list.lock);
    auto existing = std::find_if(list.timers.begin(), list.timers.end(), [&](const Timer& timer) {
      return timer.window == window && timer.id == id;
    });
    // Without a window, id 0 asks for a new timer and never replaces one.
    if (existing != list.timers.end() && (window || id != 0)) {
      existing->period = period;
      existing->due = due;
      existing->callback = callback;
    } else {
      if (!window) {
        auto taken = [&](uintptr_t candidate) {
          return std::any_of(list.timers.begin(), list.timers.end(), [&](const Timer& timer) {
            return !timer.window && timer.id == candidate;
          });
        };
        // Skips ids still in use by window-less timers, and steps over 0 when the counter wraps,
        // as 0 means failure to the caller.
        do {
          id = list.next_free_id++;
          if (list.next_free_id == 0) list.next_free_id = 1;
        } while (taken(id));
      }
      list.timers.push_back({window, id, period, due, callback});
    }
  }
  detail::WakeMessageWait();
  return id;
}

bool KillTimer(HWND window, uintptr_t id) {
  TimerList& list = Timers();
  std::lock_guard guard(list.lock);
  const size_t before = list.timers.size();
  std::erase_if(list.timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  return list.timers.size() != before;
}

namespace detail {

bool TakeDueTimer(uint32_t now, HWND filter, bool remove, MSG* message) {
  TimerList& list = Timers();
  std::lock_guard guard(list.lock);
  // The first due timer in creation order wins, even if a later one has been due for longer.
  for (Timer& timer : list.timers) {
    if (filter && timer.window != filter) continue;
    if (!IsDue(timer.due, now)) continue;
    message->hwnd = timer.window;
    message->message = WM_TIMER;
    message->wParam = timer.id;
    message->lParam = reinterpret_cast<LPARAM>(timer.callback);
    // Counts from now, so missed periods are dropped: due at 100 with period 50, taken at 270, it
    // is next due at 320. Without `remove` the timer stays due and is found again.
    if (remove) timer.due = now + timer.period;
    return true;
  }
  return false;
}

int64_t MillisecondsUntilNextTimer(uint32_t now) {
  TimerList& list = Timers();
  std::lock_guard guard(list.lock);
  int64_t soonest = -1;
  for (const Timer& timer : list.timers) {
    const int32_t left = static_cast<int32_t>(timer.due - now);
    const int64_t wait = left <= 0 ? 0 : left;
    if (soonest < 0 || wait < soonest) soonest = wait;
  }
  return soonest;
}

// All three must match, so a message left from a killed timer, or from one set again with another
// callback, is no longer recognised.
bool IsTimerCallback(HWND window, uintptr_t id, TIMERPROC callback) {
  TimerList& list = Timers();
  std::lock_guard guard(list.lock);
  return std::any_of(list.timers.begin(), list.timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id && timer.callback == callback;
  });
}

void KillWindowTimers(HWND window) {
  TimerList& list = Timers();
  std::lock_guard guard(list.lock);
  std::erase_if(list.timers, [window](const Timer& timer) { return timer.window == window; });
}

void ResetTimers() {
  TimerList& list = Timers();
  std::lock_guard guard(list.lock);
  list.timers.clear();
  list.next_free_id = 1;
}

}  // namespace detail
}  // namespace platform::win
