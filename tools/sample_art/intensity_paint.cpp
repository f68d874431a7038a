/*
 * Turns an intensity function into pixels. Both painters share ForEachLevel, which samples the
 * function at pixel centres and hands back a byte, and differ only in the colour they make of it.
 */
#include "tools/sample_art/intensity_paint.h"

#include <algorithm>

namespace sample_art {
namespace {

// Calls `put(x, y, level)` for every pixel of the area, with the intensity as 0..255.
template <class Put>
void ForEachLevel(int width, int height, const intensity_fn& at, Put put) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Centres never touch the ends: at width 32, u runs from -0.96875 to 0.96875.
      const double u = (x + 0.5) / width * 2.0 - 1.0;
      const double v = (y + 0.5) / height * 2.0 - 1.0;
      put(x, y, static_cast<int>(255.0 * std::clamp(at(u, v), 0.0, 1.0) + 0.5));
    }
  }
}

}  // namespace

void Paint(Canvas& canvas, int left, int top, int width, int height, int r, int g, int b, const intensity_fn& at) {
  ForEachLevel(width, height, at, [&](int x, int y, int level) { canvas.set(left + x, top + y, Argb(level, r, g, b)); });
}

void PaintGrey(Canvas& canvas, int left, int top, int width, int height, const intensity_fn& at) {
  ForEachLevel(width, height, at,
               [&](int x, int y, int level) { canvas.set(left + x, top + y, Argb(level, level, level, level)); });
}

}  // namespace sample_art
