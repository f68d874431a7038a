#pragma once
// An 8-bit coverage image: 0 = untouched, 255 = fully covered. Rows are `width` bytes apart.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::text {

// A rectangle of pixels: right and bottom are one past the last.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct CoverageBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  CoverageBitmap() = default;
  CoverageBitmap(int w, int h)
      : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
        pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }

  // Sets the rectangle (clipped to the image) to `value`.
  void Fill(int left, int top, int right, int bottom, uint8_t value);
};

}  // namespace platform::text
