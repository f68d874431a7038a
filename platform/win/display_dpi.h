#pragma once
// The dots per inch of a monitor as the display system reports them.
#include "platform/win/display.h"

namespace platform::win {

struct DisplayDpi {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

// False for a monitor that does not exist or a display that reports no DPI (headless and some
// virtual displays), or that reports a value that is not a positive finite number.
bool GetDisplayDpi(HMONITOR monitor, DisplayDpi* dpi);

// Tests stand in for the display system: the source answers for every monitor instead of it.
// Null restores the display system.
using DisplayDpiSource = bool (*)(HMONITOR monitor, DisplayDpi* dpi);
void SetDisplayDpiSource(DisplayDpiSource source);

}  // namespace platform::win
