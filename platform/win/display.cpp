/*
 * Answers monitor and display-mode queries through SDL and switches windows in and out of
 * fullscreen. A monitor handle is the SDL display index plus one, so lookups add one on the way
 * out and GetMonitorInfo subtracts it before asking SDL. GetMonitorCount calls EnsureVideo first
 * and gives 0 when that fails, which makes the rectangle lookup, the monitor info and the mode
 * query report none or false.
 */
#include "platform/win/display.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "platform/win/window.h"
#include "platform/win/window_object.h"

namespace platform::win {
namespace {

// SDL gives an origin and a size, RECT holds edges: x 1920 with width 1280 becomes left 1920,
// right 3200. On failure `rect` stays untouched.
bool DisplayBounds(int index, RECT* rect, bool usable) {
  SDL_Rect bounds;
  const int result = usable ? SDL_GetDisplayUsableBounds(index, &bounds) : SDL_GetDisplayBounds(index, &bounds);
  if (result != 0) return false;
  *rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  return true;
}

int64_t OverlapArea(const RECT& a, const RECT& b) {
  // Widened to 64 bits so that neither the subtraction nor the product overflows.
  const int64_t width = std::min<int64_t>(a.right, b.right) - std::max<int64_t>(a.left, b.left);
  const int64_t height = std::min<int64_t>(a.bottom, b.bottom) - std::max<int64_t>(a.top, b.top);
  // Both extents must be positive: a rectangle apart on both axes, say by -10 and -20, would
  // otherwise score an area of 200.
  return (width > 0 && height > 0) ? width * height : 0;
}

// Zero exactly when the point is inside. Right and bottom are exclusive, hence the + 1: with right
// = 1920, x = 1919 gives 0 and x = 1920 gives 1.
int64_t DistanceSquared(const RECT& rect, int32_t x, int32_t y) {
  const int64_t dx = x < rect.left ? int64_t{rect.left} - x : (x >= rect.right ? int64_t{x} - rect.right + 1 : 0);
  const int64_t dy = y < rect.top ? int64_t{rect.top} - y : (y >= rect.bottom ? int64_t{y} - rect.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

}  // namespace

int GetMonitorCount() {
  if (!EnsureVideo(nullptr)) return 0;
  return std::max(SDL_GetNumVideoDisplays(), 0);
}

int GetSystemMetrics(int index) {
  // SDL reports no drag threshold: the desktop's default of 4 pixels holds, with or without displays.
  if (index == SM_CXDRAG || index == SM_CYDRAG) return 4;
  RECT primary;
  if (GetMonitorCount() == 0 || !DisplayBounds(0, &primary, false)) return 0;
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    default: return 0;
  }
}

HMONITOR MonitorFromRect(const RECT& rect, UINT flags) {
  const int count = GetMonitorCount();
  const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
  int best = -1;
  int64_t best_area = 0;
  for (int i = 0; i < count && !empty; ++i) {
    RECT bounds;
    if (!DisplayBounds(i, &bounds, false)) continue;
    const int64_t area = OverlapArea(rect, bounds);
    // Strictly greater, so a tie keeps the lower index and a monitor without overlap is never
    // chosen.
    if (area > best_area) {
      best = i;
      best_area = area;
    }
  }
  if (best >= 0) return best + 1;
  // No overlap (or an empty rectangle): the monitor that holds, or lies nearest to, its corner.
  int nearest = -1;
  int64_t nearest_distance = INT64_MAX;
  for (int i = 0; i < count; ++i) {
    RECT bounds;
    if (!DisplayBounds(i, &bounds, false)) continue;
    const int64_t distance = DistanceSquared(bounds, rect.left, rect.top);
    if (distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  // Only an empty rectangle can get here with distance 0; its corner lies on this monitor, so
  // `flags` has no say.
  if (nearest >= 0 && nearest_distance == 0) return nearest + 1;
  switch (flags) {
    case MONITOR_DEFAULTTONEAREST: return nearest >= 0 ? nearest + 1 : 0;
    case MONITOR_DEFAULTTOPRIMARY: return count > 0 ? 1 : 0;
    default: return 0;
  }
}

HMONITOR MonitorFromWindow(HWND window, UINT flags) {
  // SDL's own answer for the window wins; the rectangle and `flags` count only when there is none.
  if (IsWindow(window) && window->sdl) {
    const int index = SDL_GetWindowDisplayIndex(window->sdl);
    if (index >= 0) return index + 1;
  }
  RECT rect;
  if (!GetWindowRect(window, &rect)) return flags == MONITOR_DEFAULTTONULL ? 0 : MonitorFromRect(RECT{}, flags);
  return MonitorFromRect(rect, flags);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (!info || monitor <= 0 || monitor > GetMonitorCount()) return false;
  const int index = static_cast<int>(monitor - 1);
  if (!DisplayBounds(index, &info->rcMonitor, false)) return false;
  // The work area falls back to the whole monitor, so a missing usable area doesn't fail the call.
  if (!DisplayBounds(index, &info->rcWork, true)) info->rcWork = info->rcMonitor;
  info->primary = index == 0;
  return true;
}

bool EnumDisplaySettings(int display_index, int mode_index, DisplayMode* mode) {
  if (!mode || display_index < 0 || display_index >= GetMonitorCount()) return false;
  SDL_DisplayMode found{};
  if (mode_index == kCurrentDisplayMode) {
    if (SDL_GetDesktopDisplayMode(display_index, &found) != 0) return false;
  } else {
    // SDL returns a negative count on error, which this comparison rejects too.
    if (mode_index < 0 || mode_index >= SDL_GetNumDisplayModes(display_index)) return false;
    if (SDL_GetDisplayMode(display_index, mode_index, &found) != 0) return false;
  }
  mode->width = static_cast<uint32_t>(std::max(found.w, 0));
  mode->height = static_cast<uint32_t>(std::max(found.h, 0));
  mode->refresh_rate = static_cast<uint32_t>(std::max(found.refresh_rate, 0));
  // Counts storage bytes, not colour bits: a format with 24 colour bits kept in 4 bytes reports
  // 32.
  mode->bits_per_pixel = SDL_BYTESPERPIXEL(found.format) * 8u;
  return true;
}

bool SetWindowFullscreen(HWND window, FullscreenMode mode, int width, int height, int refresh_rate) {
  if (!IsWindow(window) || !window->sdl) return false;
  switch (mode) {
    case FullscreenMode::Windowed:
      return SDL_SetWindowFullscreen(window->sdl, 0) == 0;
    case FullscreenMode::Desktop:
      return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    case FullscreenMode::Exclusive: {
      int display = SDL_GetWindowDisplayIndex(window->sdl);
      if (display < 0) display = 0;
      SDL_DisplayMode wanted{};
      wanted.w = width;
      wanted.h = height;
      wanted.refresh_rate = refresh_rate;
      SDL_DisplayMode closest{};
      // SDL returns null when all modes are smaller than the requested size; the window is then
      // left as it was.
      if (!SDL_GetClosestDisplayMode(display, &wanted, &closest)) return false;
      // The mode must be set before the switch, because SDL's exclusive fullscreen uses the
      // window's stored mode.
      if (SDL_SetWindowDisplayMode(window->sdl, &closest) != 0) return false;
      return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) == 0;
    }
  }
  return false;
}

FullscreenMode GetWindowFullscreen(HWND window) {
  if (!IsWindow(window) || !window->sdl) return FullscreenMode::Windowed;
  const Uint32 flags = SDL_GetWindowFlags(window->sdl);
  // SDL's desktop flag includes the SDL_WINDOW_FULLSCREEN bit, so the full mask is tested first;
  // otherwise desktop fullscreen would read as exclusive.
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return FullscreenMode::Desktop;
  if (flags & SDL_WINDOW_FULLSCREEN) return FullscreenMode::Exclusive;
  return FullscreenMode::Windowed;
}

}  // namespace platform::win
