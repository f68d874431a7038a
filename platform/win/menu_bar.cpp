/*
 * Keeps one strip height and one presenter for the whole process, and runs the menu loop of a
 * window whose bar is showing, bracketing the presenter with messages to the window procedure.
 */
#include "platform/win/menu_bar.h"

#include <SDL.h>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

int bar_height = 0;
MenuBarPresenter bar_presenter = nullptr;

}  // namespace

void SetMenuBarHeight(int pixels) { bar_height = pixels > 0 ? pixels : 0; }

int MenuBarStripHeight() { return bar_height; }

int MenuBarHeight(HWND window) {
  if (bar_height == 0 || !IsWindow(window) || !window->sdl || !IsMenu(window->menu)) return 0;
  return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) ? 0 : bar_height;
}

void SetMenuBarPresenter(MenuBarPresenter presenter) { bar_presenter = presenter; }

void TrackMenuBar(HWND window, bool keyboard, POINT at, UINT key) {
  if (!bar_presenter || MenuBarHeight(window) == 0) return;
  SendMessage(window, WM_ENTERMENULOOP, 0, 0);
  // The message just sent can destroy the window, take its menu away or turn it fullscreen, so the
  // height is asked again here and before the presenter; the exit message still follows while the
  // window lives.
  if (MenuBarHeight(window) > 0) SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(window->menu), 0);
  const UINT chosen = MenuBarHeight(window) > 0 ? bar_presenter(window, keyboard, at, key) : 0;
  if (!IsWindow(window)) return;
  SendMessage(window, WM_EXITMENULOOP, 0, 0);
  if (chosen != 0) PostMessage(window, WM_COMMAND, chosen, 0);
}

}  // namespace platform::win
