#pragma once
// The system's events (SDL's) become window messages:
// - window: focus gained -> WM_ACTIVATEAPP(1), WM_ACTIVATE(WA_ACTIVE, or WA_CLICKACTIVE when a
//   button press follows in the same batch), WM_SETFOCUS; focus lost -> WM_ACTIVATE(WA_INACTIVE),
//   WM_ACTIVATEAPP(0), WM_KILLFOCUS; size -> WM_SIZE(SIZE_RESTORED); minimised and restored ->
//   WM_SIZE(SIZE_MINIMIZED / SIZE_RESTORED); moved -> WM_MOVE; exposed -> WM_PAINT; close ->
//   WM_CLOSE; a quit request (a signal) -> WM_CLOSE to every window;
// - keys -> WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held and for F10,
//   with the virtual key and the lParam bits of key_map.h; text input -> WM_CHAR, one message
//   per code page 932 byte (lead byte first);
// - mouse -> WM_MOUSEMOVE, button messages (double clicks for windows whose class asks for
//   them), WM_MOUSEWHEEL / WM_MOUSEHWHEEL with WHEEL_DELTA per notch;
// - display changes -> WM_DISPLAYCHANGE to every window.
#include <SDL_events.h>

#include <cstddef>

namespace platform::win {

// Takes every waiting SDL event and queues its messages. Does nothing off the window thread or
// before SDL's video is initialised; returns whether it looked.
bool PumpSystemEvents();
// Turns a batch of events into messages as if SDL had just delivered them (tests inject here).
void TranslateSystemEvents(const SDL_Event* events, size_t count);

}  // namespace platform::win
