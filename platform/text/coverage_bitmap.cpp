/*
 * Fills clipped rectangles of a coverage image, row by row.
 */
#include "platform/text/coverage_bitmap.h"

#include <algorithm>
#include <cstring>

namespace platform::text {

void CoverageBitmap::Fill(int left, int top, int right, int bottom, uint8_t value) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  // A negative width would become a huge size_t in memset.
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) std::memset(row(y) + left, value, right - left);
}

}  // namespace platform::text
