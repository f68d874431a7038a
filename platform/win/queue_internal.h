#pragma once
// Inside the platform layer only: how the system events, the windows and the timers feed and
// consult the message queue.
#include <cstdint>

#include "platform/win/types.h"

namespace platform::win::detail {

// Queues a message made from system input, behind the posted messages.
void PostInputMessage(const MSG& message);
// Wakes a thread waiting in GetMessage (a timer or a window needing paint appeared).
void WakeMessageWait();
// Updates the cursor position that new messages record.
void SetMessageCursorPos(POINT screen_position);
POINT MessageCursorPos();

// Timers as the queue consults them.
bool TakeDueTimer(uint32_t now, HWND filter, bool remove, MSG* message);
// Milliseconds until the next timer is due (0 when one is due), -1 when there is none.
int64_t MillisecondsUntilNextTimer(uint32_t now);
void KillWindowTimers(HWND window);
// Whether a live timer has this window, id and callback (a WM_TIMER message names its callback).
bool IsTimerCallback(HWND window, uintptr_t id, TIMERPROC callback);
void ResetTimers();

// Runs the cross-thread sends waiting for the window thread.
void RunPendingSends();
// Forgets queued messages for a destroyed window.
void DropWindowMessages(HWND window);

}  // namespace platform::win::detail
