#pragma once
// Timers that deliver WM_TIMER through the message queue. A due timer makes one WM_TIMER when
// nothing else waits, however many periods have passed, and then waits a whole period again.
#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

// Periods below this are raised to it.
inline constexpr UINT USER_TIMER_MINIMUM = 10;

// With a window, `id` names the timer (setting it again restarts it). Without one, a new id is
// made unless `id` names an existing window-less timer. The callback, when given, receives the
// WM_TIMER instead of a window procedure. Returns the id, 0 on failure.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT period_ms, TIMERPROC callback);
bool KillTimer(HWND window, uintptr_t id);

}  // namespace platform::win
