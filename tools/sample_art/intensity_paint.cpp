#include "tools/sample_art/intensity_paint.h"

#include <algorithm>

namespace sample_art {

void Paint(Canvas& canvas, int left, int top, int width, int height, int r, int g, int b, const intensity_fn& at) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) / width * 2.0 - 1.0;
      const double v = (y + 0.5) / height * 2.0 - 1.0;
      const double level = std::clamp(at(u, v), 0.0, 1.0);
      canvas.set(left + x, top + y, Argb(static_cast<int>(255.0 * level + 0.5), r, g, b));
    }
  }
}

}  // namespace sample_art
