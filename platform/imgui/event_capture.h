#pragma once
// Dialog windows take their own events out of SDL's queue before the window layer's pump sees
// them: the pump would otherwise hand a dialog's keys and clicks to the game's window.
#include "platform/win/sdl_headers.h"

#include <cstdint>
#include <vector>

namespace platform::imgui {

// Starts or stops capturing the events of one SDL window (by window id).
void CaptureWindowEvents(uint32_t window_id);
void ReleaseWindowEvents(uint32_t window_id);
// Pumps SDL and returns the captured events in arrival order.
std::vector<SDL_Event> TakeCapturedEvents();
// True once after SDL reported a quit request (a signal) while dialog windows were open.
bool TakeQuitRequest();
// The window id an event is addressed to, 0 for none.
uint32_t EventWindowId(const SDL_Event& event);

}  // namespace platform::imgui
