#pragma once
// The mouse cursor: its position in screen coordinates, the conversion between screen and
// client coordinates, and whether the system's pointer shows over the game's windows.
#include "platform/win/types.h"

namespace platform::win {

// The position as of the last mouse event.
bool GetCursorPos(POINT* point);
// Moves the pointer (over the window that holds the point, or the foreground window).
bool SetCursorPos(int x, int y);
bool ClientToScreen(HWND window, POINT* point);
bool ScreenToClient(HWND window, POINT* point);

// The pointer shapes the game asks for: none (the game draws its own) or the arrow.
enum class SystemCursor { None, Arrow };
void SetCursor(SystemCursor cursor);

}  // namespace platform::win
