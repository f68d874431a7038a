#include "tools/sample_art/menu_art.h"

#include <cstdlib>

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

constexpr int kMenuSize = 32;
constexpr int kHalf = kMenuSize / 2;
// The border line lies 4 to 6 pixels in from the frame's outer edge; the metrics' margins of 4
// start the background under it.
constexpr int kLineStart = 4;
constexpr int kLineEnd = 7;

const uint32_t kBackground = Argb(0xE0, 0x18, 0x24, 0x40);
const uint32_t kStripe = Argb(0xE0, 0x1E, 0x2C, 0x4C);
const uint32_t kLineLight = Argb(0xFF, 0xC8, 0xDC, 0xF8);
const uint32_t kLineDark = Argb(0xFF, 0x58, 0x70, 0x98);
const uint32_t kControl = Argb(0xFF, 0xE0, 0xE8, 0xFF);

// The line colour `offset` pixels in from the outer edge, or 0 outside the line.
uint32_t LineAt(int offset) {
  if (offset < kLineStart || offset >= kLineEnd) return 0;
  return offset == kLineEnd - 1 ? kLineDark : kLineLight;
}

Canvas Background() {
  Canvas c(kMenuSize, kMenuSize);
  for (int y = 0; y < kMenuSize; ++y) {
    for (int x = 0; x < kMenuSize; ++x) c.set(x, y, (x + y) % 16 < 2 ? kStripe : kBackground);
  }
  return c;
}

// Left edge in the left half, right edge in the right half (or top and bottom when `rows`).
Canvas Edges(bool rows) {
  Canvas c(kMenuSize, kMenuSize);
  for (int a = 0; a < kMenuSize; ++a) {
    for (int b = 0; b < kMenuSize; ++b) {
      const int offset = b < kHalf ? b : kMenuSize - 1 - b;
      const uint32_t colour = LineAt(offset);
      if (rows) {
        c.set(a, b, colour);
      } else {
        c.set(b, a, colour);
      }
    }
  }
  return c;
}

// Four quarters, each the meeting of the two lines with a small diamond where they cross.
Canvas Corners() {
  Canvas c(kMenuSize, kMenuSize);
  for (int y = 0; y < kMenuSize; ++y) {
    for (int x = 0; x < kMenuSize; ++x) {
      const int ox = x < kHalf ? x : kMenuSize - 1 - x;
      const int oy = y < kHalf ? y : kMenuSize - 1 - y;
      uint32_t colour = 0;
      if (ox >= kLineStart && oy >= kLineStart) {
        colour = LineAt(ox) ? LineAt(ox) : LineAt(oy);
        if (ox >= kLineEnd && oy >= kLineEnd) colour = 0;
      }
      if (std::abs(ox - 5) + std::abs(oy - 5) <= 2) colour = kLineLight;
      c.set(x, y, colour);
    }
  }
  return c;
}

// Top half: the thumb's caps (left quarter: top cap over bottom cap) and its body (right quarter).
// Bottom half: the down arrow (left) and the up arrow (right).
Canvas ScrollParts() {
  Canvas c(kMenuSize, kMenuSize);
  RoundedBox(c, 5, 3, 11, 13, 3, 1, kControl, kLineDark);       // caps: one rounded bar ...
  c.fill_rect(5, 7, 11, 9, kControl);                           // ... cut at its middle
  c.fill_rect(kHalf + 5, 0, kHalf + 11, kHalf, kControl);       // body
  c.fill_rect(kHalf + 5, 0, kHalf + 6, kHalf, kLineDark);
  c.fill_rect(kHalf + 10, 0, kHalf + 11, kHalf, kLineDark);
  FillTriangle(c, 3, kHalf + 5, 13, kHalf + 5, 8, kHalf + 11, kControl);               // down
  FillTriangle(c, kHalf + 3, kMenuSize - 5, kHalf + 13, kMenuSize - 5, kHalf + 8, kMenuSize - 11,  // up
               kControl);
  return c;
}

Canvas SideArrows() {
  Canvas c(kMenuSize, kMenuSize);
  FillTriangle(c, 11, 10, 11, 22, 4, 16, kControl);                   // left
  FillTriangle(c, kHalf + 5, 10, kHalf + 5, 22, kHalf + 12, 16, kControl);  // right
  return c;
}

}  // namespace

Canvas FrameImage(int index) {
  switch (index) {
    case 0: return Background();
    case 1: return Edges(false);
    case 2: return Edges(true);
    case 3: return Corners();
    case 4: return ScrollParts();
    default: return SideArrows();
  }
}

Canvas BalloonImage() {
  constexpr int kCell = 16;
  const uint32_t fill = Argb(0xFF, 0xFF, 0xFF, 0xF4);
  const uint32_t outline = Argb(0xFF, 0x40, 0x40, 0x48);
  Canvas c(4 * kCell, 4 * kCell);
  RoundedBox(c, 1, 1, 3 * kCell - 1, 3 * kCell - 1, 10, 2, fill, outline);
  // The tail's upper cell lies over the box's bottom cell: it opens the outline and points down.
  const int left = 3 * kCell;
  c.fill_rect(left + 4, 12, left + 12, 15, fill);
  FillTriangle(c, left + 3, 12, left + 13, 12, left + 8, 2 * kCell - 2, outline);
  FillTriangle(c, left + 5, 12, left + 11, 12, left + 8, 2 * kCell - 5, fill);
  return c;
}

std::vector<uint8_t> FrameMetricsFile() {
  // Corner sizes from the images; margins of 4; the scroll bar 4 pixels out; the arrows 2 pixels
  // away from the window, each in its own direction.
  const std::array<int32_t, 16> values = {0, 0, 4, 4, 4, 4, 4, 0, 0, -2, 0, 2, -2, 0, 2, 0};
  std::vector<uint8_t> bytes;
  for (int32_t v : values) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return bytes;
}

}  // namespace sample_art
