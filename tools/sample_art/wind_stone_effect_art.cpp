/*
 * Computes effect pictures from formulas. One shading helper walks a region and turns the level
 * returned by a small function of (u, v) into the alpha of a fixed tint; the fireball frames, the
 * rock, the slash sheet and the rings differ mainly in that function. Levels may leave 0..1, since
 * the tint step clamps them. Frame numbers are stamped afterwards with plain rectangles.
 */
#include "tools/sample_art/wind_stone_effect_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sample_art {
namespace {

uint32_t Tinted(double level, int r, int g, int b) {
  return Argb(static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5), r, g, b);
}

// Each cell of the region gets the level at (u, v), both -1..1 across the region.
template <class Level>
void Shade(Canvas& canvas, int left, int top, int width, int height, int r, int g, int b, Level level) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sampling at cell centres keeps the range symmetric: across 64 cells, u runs from -0.984 to
      // 0.984.
      const double u = (x + 0.5) / width * 2.0 - 1.0;
      const double v = (y + 0.5) / height * 2.0 - 1.0;
      canvas.set(left + x, top + y, Tinted(level(u, v), r, g, b));
    }
  }
}

// Segments a to g of the digits 0 to 9, bit 0 = a (top) ... bit 6 = g (middle).
constexpr int kWindSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void SegmentDigit(Canvas& canvas, int left, int top, int digit) {
  const uint32_t ink = Argb(255, 255, 255, 255);
  // Bar s is lit by bit s, so this order must match the segment table: digit 1 is 0x06, bits 1 and
  // 2, the two right-hand bars.
  struct bar_t {
    int l, t, r, b;
  } bars[7] = {{1, 0, 5, 1}, {5, 1, 6, 5}, {5, 5, 6, 9}, {1, 9, 5, 10}, {0, 5, 1, 9}, {0, 1, 1, 5}, {1, 4, 5, 5}};
  for (int s = 0; s < 7; ++s) {
    if ((kWindSegments[digit] >> s) & 1) {
      canvas.fill_rect(left + bars[s].l, top + bars[s].t, left + bars[s].r, top + bars[s].b, ink);
    }
  }
}

void SegmentNumber(Canvas& canvas, int left, int top, int number) {
  const std::string text = std::to_string(number);
  // The number must not be negative, because a minus sign would index before the segment table.
  for (size_t i = 0; i < text.size(); ++i) SegmentDigit(canvas, left + static_cast<int>(i) * 8, top, text[i] - '0');
}

// Frame n of 16: a ball swelling until the middle of the run, then a ring of puffs thinning out.
Canvas ExplosionSheet() {
  constexpr int kCell = 64;
  Canvas canvas(kCell * 4, kCell * 4);
  for (int frame = 0; frame < 16; ++frame) {
    const double t = frame / 15.0;
    // Growth stops once t reaches 0.625, so frame 10 (t = 0.667) and later ones keep radius 0.9.
    const double radius = 0.3 + 0.6 * std::min(1.0, t * 1.6);
    // Frame 15 has t = 1 and keeps 1 - 0.4 / 0.45 = 0.11 of its brightness.
    const double fade = t < 0.6 ? 1.0 : 1.0 - (t - 0.6) / 0.45;
    // Holes open after frame 6 and reach 0.9 at frame 15, so 1 - holes * lumps stays positive.
    const double holes = std::max(0.0, t - 0.4) * 1.5;
    Shade(canvas, (frame % 4) * kCell, (frame / 4) * kCell, kCell, kCell, 255, 190, 110, [=](double u, double v) {
      const double d = std::hypot(u, v) / radius;
      const double lumps = 0.5 + 0.5 * std::sin(7.0 * std::atan2(v, u) + 3.0 * frame) * std::sin(9.0 * d);
      return std::max(0.0, 1.0 - d * d) * fade * (1.0 - holes * lumps) * 1.3;
    });
    // Stamped after the shading, which sets each pixel of the cell.
    SegmentNumber(canvas, (frame % 4) * kCell + 2, (frame / 4) * kCell + 2, frame);
  }
  return canvas;
}

Canvas Stone() {
  Canvas canvas(32, 32);
  Shade(canvas, 0, 0, 32, 32, 230, 225, 215, [](double u, double v) {
    const double a = std::atan2(v, u);
    // Ranges from 0.59 to 0.97, so the outline stays within the picture.
    const double edge = 0.78 + 0.12 * std::sin(3.0 * a + 0.5) + 0.07 * std::sin(5.0 * a);
    const double inside = std::hypot(u, v) < edge ? 1.0 : 0.0;
    return inside * (0.75 + 0.25 * std::cos(2.0 * u - 1.5 * v));
  });
  return canvas;
}

Canvas SlashSheet() {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize);
  // The slash over (0.6, 0.1)-(0.9, 0.4): a crescent sweeping corner to corner.
  const int left = static_cast<int>(0.6 * kSize);
  const int top = static_cast<int>(0.1 * kSize);
  const int side = static_cast<int>(0.3 * kSize);
  Shade(canvas, left, top, side, side, 255, 255, 255, [](double u, double v) {
    // Measures the distance to a circle of radius 1.6 about (-0.9, 0.9), the lower left since v
    // grows downward; the level falls to 0 at 0.18 away.
    const double arc = std::fabs(std::hypot(u + 0.9, v - 0.9) - 1.6);
    const double along = 1.0 - std::fabs(u - v) / 2.0;
    return std::max(0.0, 1.0 - arc / 0.18) * along * 1.4;
  });
  const int half = kSize / 2;
  Shade(canvas, 0, half, half, half, 255, 255, 255, [](double u, double v) {
    return std::pow(std::max(0.0, 1.0 - std::hypot(u, v)), 2.0);
  });
  Shade(canvas, half, half, half, half, 255, 255, 255, [](double u, double v) {
    const double d = std::hypot(u, v);
    // The cosine peaks along the four axis directions and the 16th power narrows each peak: 11.25
    // degrees off, the value is already about 0.08.
    const double rays = std::pow(0.5 + 0.5 * std::cos(4.0 * std::atan2(v, u)), 16.0);
    return rays * std::max(0.0, 1.0 - d) + 0.8 * std::max(0.0, 1.0 - 3.0 * d);
  });
  return canvas;
}

Canvas WindRing(double radius, double width) {
  Canvas canvas(128, 128);
  Shade(canvas, 0, 0, 128, 128, 255, 255, 255, [=](double u, double v) {
    // Radius 0.6 with width 0.4 spans 0.2 to 1.0, brightest at 0.6.
    return std::max(0.0, 1.0 - std::fabs(std::hypot(u, v) - radius) / width);
  });
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> WindStoneEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("explo_16", ExplosionSheet());
  pictures.emplace_back("stone_01", Stone());
  pictures.emplace_back("recite_0", SlashSheet());
  pictures.emplace_back("circle_01", WindRing(0.92, 0.05));
  pictures.emplace_back("circle_10", WindRing(0.6, 0.4));
  return pictures;
}

}  // namespace sample_art
