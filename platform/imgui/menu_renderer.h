#pragma once
// Menus on screen: the pop-up menus of TrackPopupMenu and the menu bar of every window that
// has a menu attached (win::SetMenu), drawn with Dear ImGui in windows of their own. A bar is a
// strip of the menu-bar height kept above its window's client area; it goes while the window
// is hidden, minimised or fullscreen, or has no menu.
#include <cstdint>
#include <vector>

#include "platform/win/menu.h"

namespace platform::imgui {

// Makes TrackPopupMenu show its menus here and the message pump serve the menu bars. Call it
// after InstallDialogRenderer: the pump's hook then serves the modeless dialogs as well
// (idempotent).
void InstallMenuRenderer();

// The presenter TrackPopupMenu calls: shows `menu` at (x, y) with its alignment flags until an
// item is chosen, Escape is pressed or the user turns elsewhere; returns the command, 0 for none.
win::UINT PresentPopupMenu(win::HMENU menu, win::UINT flags, int x, int y, HWND owner);

// One pass of the menu bars: opens, moves and closes the strips as their windows want them,
// takes the user's input (a click on a title opens its drop-down until the menu closes, and
// the command chosen is posted to the window as WM_COMMAND) and draws what changed. Returns
// whether any bar is shown.
bool ServeMenuBars();
// Closes every strip (the next pass opens them again where wanted).
void CloseMenuBars();

// The SDL window id of the window's bar, 0 when it shows none (or shows it windowless).
uint32_t MenuBarWindowId(HWND window);
// Draws the window's bar once more and returns its pixels (RGBA rows, top row first). False
// when it shows no bar.
bool SnapshotMenuBar(HWND window, std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace platform::imgui
