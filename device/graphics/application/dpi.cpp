#include "device/graphics/application/dpi.h"

#include <cmath>

#include "platform/win/display_dpi.h"

namespace {

constexpr uint32_t kDefaultDpi = 96;
// Far above any real screen; keeps a display's nonsense from overflowing the conversion.
constexpr float kMaxDpi = 10000.0f;

bool QueryDpi(platform::win::HMONITOR monitor, MonitorDpi* dpi) {
  platform::win::DisplayDpi reported;
  if (!platform::win::GetDisplayDpi(monitor, &reported)) return false;
  dpi->x = static_cast<uint32_t>(std::lround(std::fmin(reported.horizontal, kMaxDpi)));
  dpi->y = static_cast<uint32_t>(std::lround(std::fmin(reported.vertical, kMaxDpi)));
  return dpi->x != 0 && dpi->y != 0;
}

}  // namespace

MonitorDpi GetMonitorDpi(platform::win::HMONITOR monitor, HWND window) {
  MonitorDpi dpi;
  if (monitor != 0 && QueryDpi(monitor, &dpi)) return dpi;
  if (window != nullptr || monitor == 0) {
    // The display the window is drawn on stands for its device context; the screen's is the
    // primary display.
    platform::win::HMONITOR shown =
        window != nullptr
            ? platform::win::MonitorFromWindow(window, platform::win::MONITOR_DEFAULTTOPRIMARY)
            : 0;
    constexpr platform::win::HMONITOR kPrimary = 1;
    if (shown == 0) shown = kPrimary;
    if (QueryDpi(shown, &dpi)) return dpi;
  }
  return MonitorDpi{kDefaultDpi, kDefaultDpi};
}

DpiScale GetWindowDpiScale(HWND window) {
  const platform::win::HMONITOR monitor =
      platform::win::MonitorFromWindow(window, platform::win::MONITOR_DEFAULTTONULL);
  const MonitorDpi dpi = GetMonitorDpi(monitor, window);
  return DpiScale{static_cast<float>(dpi.x) / 96.0f, static_cast<float>(dpi.y) / 96.0f};
}
