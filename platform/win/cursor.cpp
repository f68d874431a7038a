/*
 * Reads and moves the pointer, converts between screen and client coordinates, and shows or hides
 * the system cursor. The position is shared with the message queue, and client coordinates start
 * below the window's menu bar.
 */
#include "platform/win/cursor.h"

#include <SDL.h>

#include "platform/win/menu_bar.h"
#include "platform/win/queue_internal.h"
#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {

bool GetCursorPos(POINT* point) {
  if (!point) return false;
  *point = detail::MessageCursorPos();
  return true;
}

bool SetCursorPos(int x, int y) {
  // The stored position changes even when there is no window in which to move the real pointer.
  detail::SetMessageCursorPos({x, y});
  HWND window = GetForegroundWindow();
  if (!window) window = KeyboardTarget();
  if (!window || !window->sdl) return true;
  RECT rect;
  GetWindowRect(window, &rect);
  SDL_WarpMouseInWindow(window->sdl, x - rect.left, y - rect.top);
  return true;
}

bool ClientToScreen(HWND window, POINT* point) {
  RECT rect;
  if (!point || !GetWindowRect(window, &rect)) return false;
  // For a window at (100, 50) with a menu bar 20 high, client point (5, 5) becomes (105, 75).
  point->x += rect.left;
  point->y += rect.top + MenuBarHeight(window);
  return true;
}

bool ScreenToClient(HWND window, POINT* point) {
  RECT rect;
  if (!point || !GetWindowRect(window, &rect)) return false;
  point->x -= rect.left;
  point->y -= rect.top + MenuBarHeight(window);
  return true;
}

void SetCursor(SystemCursor cursor) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (cursor == SystemCursor::None) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  // Created on the first request for the arrow and reused for the rest of the process.
  static SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (arrow) SDL_SetCursor(arrow);
  SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace platform::win
