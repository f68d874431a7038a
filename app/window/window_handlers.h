#pragma once
// The parts of the main window's procedure that live in their own files.
#include "platform/win/menu.h"
#include "platform/win/types.h"

// Message 0x412: the window became active (or not).
void HandleActivation(HWND window, bool active);
// Message 0x414: reacquires the input devices once the window is active.
void StartInputReacquire();
// WM_COMMAND; returns the procedure's result (the default procedure's for a command that
// does nothing now).
platform::win::LRESULT HandleCommand(HWND window, platform::win::WPARAM wparam, platform::win::LPARAM lparam);
// WM_INITMENUPOPUP: the items' texts, check marks and enabled states.
void UpdateMenuState(platform::win::HMENU opened);
// In fullscreen, asks whether the game may go to windowed mode and switches on Yes; true when
// the caller may go on (windowed already, or Yes).
bool LeaveFullscreenForDesktop(HWND window);
