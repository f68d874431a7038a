/*
 * Computes glows and lightning bolts pixel by pixel from distances: to the centre for a glow, to
 * the nearest piece of a zigzag line for a bolt. The shape lives in the alpha channel, and colour
 * is written even where alpha is 0. EffectPictures pairs each result with its name.
 */
#include "tools/sample_art/effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

// A radial glow: full alpha at the centre falling to nothing at the rim, squared for softness.
Canvas Glow(int size, int r, int g, int b) {
  Canvas canvas(size, size);
  const double centre = size * 0.5;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Adding 0.5 measures from the pixel's middle. The distance is 1 at the middle of each side,
      // so the corners stay clear; halfway out, 0.5 squared gives alpha 64.
      const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
      const double falloff = std::max(0.0, 1.0 - distance);
      canvas.set(x, y, Argb(static_cast<int>(255.0 * falloff * falloff + 0.5), r, g, b));
    }
  }
  return canvas;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // Clamping t keeps the nearest point between the two ends. The ends must differ, or the division
  // is by zero.
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A bolt from top to bottom through the given x offsets at even heights: a white core in a pale
// blue halo.
Canvas Bolt(const std::vector<double>& offsets) {
  constexpr int kWidth = 32;
  constexpr int kHeight = 128;
  Canvas canvas(kWidth, kHeight);
  // Needs at least two offsets. Eight of them make seven pieces, each about 18.3 rows high.
  const double step = static_cast<double>(kHeight) / static_cast<double>(offsets.size() - 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double nearest = 1e9;
      for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        nearest = std::min(nearest, DistanceToSegment(x + 0.5, y + 0.5, 16.0 + offsets[i], step * i,
                                                      16.0 + offsets[i + 1], step * (i + 1)));
      }
      // The halo reaches 6 pixels and the core 1.5. At distance 3 the halo squared gives alpha 64
      // with red and green at 160. Offsets beyond 10 either way would cut the halo at the
      // picture's side.
      const double halo = std::max(0.0, 1.0 - nearest / 6.0);
      const double core = std::max(0.0, 1.0 - nearest / 1.5);
      const int alpha = static_cast<int>(255.0 * std::max(core, halo * halo) + 0.5);
      const int blue = 255;
      const int other = static_cast<int>(160.0 + 95.0 * core + 0.5);
      canvas.set(x, y, Argb(alpha, other, other, blue));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> EffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("ball_02", Glow(64, 255, 255, 255));
  pictures.emplace_back("firefly", Glow(32, 255, 230, 120));
  pictures.emplace_back("thunder_00", Bolt({0, -6, 5, -4, 7, -2, 3, 0}));
  pictures.emplace_back("thunder_04", Bolt({2, 7, -5, 6, -7, 4, -3, 1}));
  pictures.emplace_back("thunder_10", Bolt({-3, 4, -8, 2, 8, -6, 5, -1}));
  return pictures;
}

}  // namespace sample_art
