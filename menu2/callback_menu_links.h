#pragma once
// What the callback menus read of the application shell: settings, the screen limits, the
// requested mouse-cursor shape, the cursor glide and the main window. Start-up sets it; until
// then balloons and the wheel are on with a delay of 500 ms, the limits are the back buffer
// and the cursor calls do nothing.
#include "platform/win/types.h"

namespace menu2 {

struct SMenuShellLinks {
  int (*balloon_enable)() = nullptr;  // "BalloonEnable"
  int (*balloon_time)() = nullptr;    // "BalloonTime", milliseconds
  int (*wheel_enable)() = nullptr;    // "WheelEnable"
  // The game area's right and bottom limits.
  platform::win::RECT (*screen_limits)() = nullptr;
  // 0 keyboard use, 1 the default arrow, 2 over something the mouse can press.
  void (*set_cursor_type)(int type) = nullptr;
  // The cursor glide's target in client coordinates; (-1, -1) forgets it.
  void (*set_glide_target)(int x, int y) = nullptr;
  // Makes the glide start over from where the pointer is.
  void (*restart_glide)() = nullptr;
  int (*cursor_auto_move)() = nullptr;  // "CursorAutoMove"; unset: off
  // The glide target's x; a glide runs while "CursorAutoMove" is on and this is >= 0.
  int (*glide_target_x)() = nullptr;
  // Puts the pointer at a client point at once; unset: through the main window.
  void (*warp_pointer)(int x, int y) = nullptr;
  HWND (*main_window)() = nullptr;
  // Where the mouse is in client coordinates; unset: the pointer over the main window while it
  // is the foreground window. Tests place the mouse with it.
  platform::win::POINT (*mouse_position)() = nullptr;
};

void SetMenuShellLinks(const SMenuShellLinks& links);
// The platform's answers for the two members above that have one, for the start-up to install.
platform::win::POINT PlatformMousePosition();
void PlatformWarpPointer(int x, int y);
const SMenuShellLinks& MenuShellLinks();

bool BalloonsEnabled();
int BalloonDelayMs();
bool WheelEnabled();
platform::win::RECT ScreenLimits();
void RequestCursorType(int type);
void SetGlideTarget(int x, int y);
void RestartGlide();
bool CursorAutoMove();
bool GlideRunning();
void WarpPointer(int x, int y);
HWND MenuMainWindow();

}  // namespace menu2
