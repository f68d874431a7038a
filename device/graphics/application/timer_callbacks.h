#pragma once
// Timer callbacks without a window: every 10 ms the callback runs on the thread that pumps
// messages, with the timer's id and the context it was started with.
#include <cstdint>

using TimerCallback = void (*)(uintptr_t id, void* context);

// The timer's id; 0 for a null callback or when no timer can be started.
uintptr_t StartTimerCallback(TimerCallback callback, void* context);
// Stops the timer; a callback already on its way may still run once. Unknown ids are ignored.
void StopTimerCallback(uintptr_t id);
