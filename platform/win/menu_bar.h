#pragma once
// The menu bar inside a window: a strip at the top of the window, above its client area, while a
// menu is attached and the window is not fullscreen. The window rectangle holds the strip, the
// client rectangle does not, as with a Windows menu bar. Whoever draws menus sets the strip's
// height and shows the bar's menus; until then a window has no strip.
#include "platform/win/types.h"
#include "platform/win/window_handle.h"

namespace platform::win {

void SetMenuBarHeight(int pixels);
// The strip's height in any window that has one (AdjustWindowRectEx adds it).
int MenuBarStripHeight();
// The strip's height in `window` now, 0 when it has none.
int MenuBarHeight(HWND window);

// Runs the bar's menu until it closes and returns the command chosen (0 for none). `at` is the
// click in window coordinates (the bar's title under it opens), or with `keyboard` the first
// title is highlighted (`key`: the access key that picks a title, 0 for none).
using MenuBarPresenter = UINT (*)(HWND window, bool keyboard, POINT at, UINT key);
void SetMenuBarPresenter(MenuBarPresenter presenter);

// What DefWindowProc does with SC_MOUSEMENU and SC_KEYMENU: WM_ENTERMENULOOP, WM_INITMENU, the
// presenter, WM_EXITMENULOOP, then the command chosen is posted as WM_COMMAND.
void TrackMenuBar(HWND window, bool keyboard, POINT at, UINT key);

}  // namespace platform::win
