#pragma once
// The message queue of the window thread. Messages are retrieved in this order: messages sent
// from other threads (handled inside the retrieval), posted messages, the quit request, input
// from the system (keys, mouse, activation, size ...; see system_events.h), WM_PAINT for an
// invalidated window, and last WM_TIMER for a due timer.
//
// Any thread may post or send; retrieval and dispatch belong to the window thread.
#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// A null window posts a thread message (dispatched to nobody). False for a destroyed window.
bool PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// On the window's own thread the procedure is called at once; from another thread the message
// waits for the window thread's next retrieval and the caller waits for its result.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// WM_QUIT (wParam = exit code) once no posted message is left.
void PostQuitMessage(int exit_code);

// A null filter takes every window and thread messages; first = last = 0 takes every message.
// WM_QUIT is returned whatever the filter. WM_PAINT stays until the window is validated.
bool PeekMessage(MSG* message, HWND filter, UINT first, UINT last, UINT remove);
// Waits for a message: > 0 for a message, 0 for WM_QUIT.
int GetMessage(MSG* message, HWND filter, UINT first, UINT last);
// Posts WM_CHAR for the keys whose characters text input does not deliver (Enter, Backspace,
// Tab, Escape); characters themselves arrive as WM_CHAR from text input. True for key messages.
bool TranslateMessage(const MSG* message);
// Calls the window's procedure, or for a WM_TIMER that names a live timer's callback, the callback.
LRESULT DispatchMessage(const MSG* message);

// The message clock in milliseconds (wraps at 2^32), and the time of the last message retrieved.
uint32_t GetTickCount();
uint32_t GetMessageTime();
// Replaces the message clock (tests); null restores the system's monotonic clock.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);

// Forgets every queued message, the quit request and every timer (tests).
void ResetMessageQueue();

}  // namespace platform::win
