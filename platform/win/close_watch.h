#pragma once
// For work that runs a long time on the window thread without looking at its queue (a script
// that does not return): whether the queue has been looked at lately, and whether the program
// has been asked to close in the meantime.
#include <cstdint>

namespace platform::win {

// GetTickCount() of the window thread's last look at its queue (PeekMessage or GetMessage) and
// the number of that look, which only grows; false until the first look.
bool LastQueueLook(uint32_t* ticks, uint64_t* number = nullptr);
// Takes the system's waiting events into the queue, then answers whether a close (WM_CLOSE,
// SC_CLOSE, WM_ENDSESSION), the quit request or the end of the session waits. Window thread only.
bool CloseRequestWaiting();

}  // namespace platform::win
