/*
 * Pure arithmetic on window corners: one function picks the starting corner, the others push a
 * corner back inside a screen or monitor. They differ in which edge wins when the window is larger
 * than the space.
 */
#include "app/window/window_placement.h"

#include <algorithm>

using platform::win::POINT;
using platform::win::RECT;

POINT PreferredWindowPosition(int screenWidth, int screenHeight, int width, int height,
                              const SavedWindowCorner& saved) {
  if (saved.stored) return {saved.left, saved.top};
  return {(screenWidth - width) / 2, (screenHeight - height) / 2};
}

// The right and bottom limits are applied last and so win: a window 1000 wide on a monitor from 0
// to 800 gets x = -200.
POINT ClampNewWindow(POINT at, int width, int height, const RECT& monitor) {
  return {std::min(std::max(at.x, monitor.left), monitor.right - width),
          std::min(std::max(at.y, monitor.top), monitor.bottom - height)};
}

POINT ClampWindowedMode(POINT at, int width, int height, int screenWidth, int screenHeight) {
  return {std::max(std::min(at.x, screenWidth - width), 0),
          std::max(std::min(at.y, screenHeight - height), 0)};
}

namespace {

// With limits 0 to 800 and size 300, 700 becomes 500 and -5 becomes 0.
int ClampRestoredAxis(int value, int size, int low, int high) {
  if (value < low || size > high - low) return low;
  return std::min(value, high - size);
}

}  // namespace

POINT ClampRestoredWindow(POINT at, int width, int height, const RECT& monitor) {
  return {ClampRestoredAxis(at.x, width, monitor.left, monitor.right),
          ClampRestoredAxis(at.y, height, monitor.top, monitor.bottom)};
}
