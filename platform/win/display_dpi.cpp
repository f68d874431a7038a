/*
 * Reports a monitor's DPI from the installed source or, without one, from SDL, and accepts only
 * positive finite values on both axes. The caller's record is written only on success.
 */
#include "platform/win/display_dpi.h"

#include <SDL.h>

#include <atomic>
#include <cmath>

namespace platform::win {
namespace {

std::atomic<DisplayDpiSource> g_source{nullptr};

bool Usable(float value) { return std::isfinite(value) && value > 0.0f; }

}  // namespace

bool GetDisplayDpi(HMONITOR monitor, DisplayDpi* dpi) {
  if (!dpi) return false;
  // Loaded once, so a concurrent SetDisplayDpiSource can't turn the pointer null between test and
  // call.
  if (DisplayDpiSource source = g_source.load()) {
    DisplayDpi answer;
    if (!source(monitor, &answer) || !Usable(answer.horizontal) || !Usable(answer.vertical)) {
      return false;
    }
    *dpi = answer;
    return true;
  }
  if (monitor <= 0 || monitor > GetMonitorCount()) return false;
  float horizontal = 0.0f;
  float vertical = 0.0f;
  if (SDL_GetDisplayDPI(static_cast<int>(monitor - 1), nullptr, &horizontal, &vertical) != 0) {
    return false;
  }
  if (!Usable(horizontal) || !Usable(vertical)) return false;
  *dpi = DisplayDpi{horizontal, vertical};
  return true;
}

void SetDisplayDpiSource(DisplayDpiSource source) { g_source.store(source); }

}  // namespace platform::win
