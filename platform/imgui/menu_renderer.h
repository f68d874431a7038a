#pragma once
// Menus inside the program's windows: the menu bar of every window that has a menu attached
// (win::SetMenu) is a strip at the top of the window, drawn over the window's picture after each
// frame; its drop-downs and the pop-up menus of TrackPopupMenu are drawn there too, over the
// picture. No menu has a window of its own.
#include <cstdint>
#include <vector>

#include "platform/win/menu.h"

namespace platform::imgui {

// Gives windows their menu bar's strip, makes TrackPopupMenu and the bar's clicks and keys show
// their menus here, and has the message pump follow the pointer over the bars. Call it after
// InstallDialogRenderer: the pump's hook then serves the modeless dialogs as well (idempotent).
void InstallMenuRenderer();

// The presenter TrackPopupMenu calls: shows `menu` at (x, y) (screen coordinates) with its
// alignment flags inside the owner's window (or the window under the point) until an item is
// chosen, Escape is pressed or the user turns elsewhere; returns the command, 0 for none.
win::UINT PresentPopupMenu(win::HMENU menu, win::UINT flags, int x, int y, HWND owner);
// The presenter of the bars (win::TrackMenuBar).
win::UINT PresentMenuBar(HWND window, bool keyboard, win::POINT at, win::UINT key);

// One pass over the bars: the title under the pointer is highlighted. Returns false: the pointer's
// moves wake a waiting queue by themselves.
bool ServeMenuBars();

// Shows the window again, its menus drawn over its picture, and returns its whole drawable as
// shown (RGBA rows, top row first). False when nothing could be drawn.
bool SnapshotWindow(HWND window, std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace platform::imgui
