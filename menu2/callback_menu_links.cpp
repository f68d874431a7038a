/*
 * Keeps one table of function pointers through which the menus reach the application shell, and
 * wraps the calls. SetMenuShellLinks hands the table's slots to an installer together with the
 * incoming pointers. The wrappers look their slot up on every call and take a fallback, or do
 * nothing, while it is null. The pointer warp falls back to the platform call, whose window comes
 * from the same table.
 */
#include "menu2/callback_menu_links.h"

#include "device/graphics/application/d3d_application.h"
#include "platform/win/cursor.h"
#include "vlib/links_record.h"

namespace menu2 {
namespace {

SMenuShellLinks& Links() {
  // Built on the first call, so the table is usable during static initialisation whatever the
  // order of the source files.
  static SMenuShellLinks links;
  return links;
}

}  // namespace

void SetMenuShellLinks(const SMenuShellLinks& links) {
  links_record::Installer install("SMenuShellLinks");
  install.Pointer("balloon_enable", Links().balloon_enable, links.balloon_enable);
  install.Pointer("balloon_time", Links().balloon_time, links.balloon_time);
  install.Pointer("wheel_enable", Links().wheel_enable, links.wheel_enable);
  install.Pointer("screen_limits", Links().screen_limits, links.screen_limits);
  install.Pointer("set_cursor_type", Links().set_cursor_type, links.set_cursor_type);
  install.Pointer("set_glide_target", Links().set_glide_target, links.set_glide_target);
  install.Pointer("restart_glide", Links().restart_glide, links.restart_glide);
  install.Pointer("cursor_auto_move", Links().cursor_auto_move, links.cursor_auto_move);
  install.Pointer("glide_target_x", Links().glide_target_x, links.glide_target_x);
  install.Pointer("warp_pointer", Links().warp_pointer, links.warp_pointer);
  install.Pointer("main_window", Links().main_window, links.main_window);
  install.Pointer("mouse_position", Links().mouse_position, links.mouse_position);
}
// Adding a pointer to the struct stops the build here until the count is raised, a reminder to add
// its install call too.
static_assert(sizeof(SMenuShellLinks) == 12 * sizeof(void (*)()), "every member is installed above");
const SMenuShellLinks& MenuShellLinks() { return Links(); }

bool BalloonsEnabled() { return Links().balloon_enable ? Links().balloon_enable() != 0 : true; }
int BalloonDelayMs() { return Links().balloon_time ? Links().balloon_time() : 500; }
bool WheelEnabled() { return Links().wheel_enable ? Links().wheel_enable() != 0 : true; }

platform::win::RECT ScreenLimits() {
  if (Links().screen_limits) return Links().screen_limits();
  if (g_D3DApplication == nullptr) return {0, 0, 1280, 720};
  return {0, 0, static_cast<int32_t>(g_D3DApplication->present.BackBufferWidth),
          static_cast<int32_t>(g_D3DApplication->present.BackBufferHeight)};
}

void RequestCursorType(int type) {
  if (Links().set_cursor_type) Links().set_cursor_type(type);
}
void SetGlideTarget(int x, int y) {
  if (Links().set_glide_target) Links().set_glide_target(x, y);
}
void RestartGlide() {
  if (Links().restart_glide) Links().restart_glide();
}
bool CursorAutoMove() { return Links().cursor_auto_move ? Links().cursor_auto_move() != 0 : false; }
// A target x of 0 counts as running, while the -1 of a forgotten target does not.
bool GlideRunning() {
  return CursorAutoMove() && Links().glide_target_x != nullptr && Links().glide_target_x() >= 0;
}
void WarpPointer(int x, int y) {
  if (Links().warp_pointer) {
    Links().warp_pointer(x, y);
    return;
  }
  // This never reads warp_pointer, so installing PlatformWarpPointer itself as the link causes no
  // recursion.
  PlatformWarpPointer(x, y);
}
void PlatformWarpPointer(int x, int y) {
  HWND window = MenuMainWindow();
  if (window == nullptr) return;
  platform::win::POINT p{x, y};
  // SetCursorPos takes screen coordinates: with the client area's corner at (100, 50), client (10,
  // 20) becomes (110, 70).
  platform::win::ClientToScreen(window, &p);
  platform::win::SetCursorPos(p.x, p.y);
}
HWND MenuMainWindow() { return Links().main_window ? Links().main_window() : nullptr; }

}  // namespace menu2
