#pragma once
// The monitor DPI and the scale factors derived from it.
#include <cstdint>

#include "platform/win/display.h"
#include "platform/win/types.h"

struct MonitorDpi {
  uint32_t x = 96;
  uint32_t y = 96;
};

struct DpiScale {
  float x = 1.0f;
  float y = 1.0f;
};

// The effective DPI of `monitor`; without one, or when it reports none, the DPI of the display
// that shows `window` (the primary display's without a window). (96, 96) when nothing reports.
MonitorDpi GetMonitorDpi(platform::win::HMONITOR monitor, HWND window);

// The DPI of the monitor that holds `window`, divided by 96.
DpiScale GetWindowDpiScale(HWND window);
