/*
 * Computes three ice pictures from formulas over pixel centres: a tiling skin, a diamond and a
 * spiral ring. IceByte turns each level into a colour or alpha byte, and IceEffectPictures hands
 * the finished canvases out with their names.
 */
#include "tools/sample_art/ice_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

constexpr double kIcePi = 3.14159265358979323846;

int IceByte(double level) { return static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5); }

// Diagonal streaks that wrap at the edges, so the skin tiles when the texture window repeats.
Canvas CrystalSkin() {
  constexpr int kSize = 64;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double u = (x + 0.5) / kSize;
      const double v = (y + 0.5) / kSize;
      // The factors of u and v here and in the glint must stay whole numbers: each wave then
      // completes full cycles across the tile, and opposite edges meet without a seam.
      const double streak = 0.5 + 0.5 * std::sin(2.0 * kIcePi * (2.0 * u + 3.0 * v));
      const double glint = 0.5 + 0.5 * std::cos(2.0 * kIcePi * (5.0 * u - v));
      const double light = 0.55 + 0.35 * streak * glint;
      canvas.set(x, y, Argb(IceByte(0.7 + 0.3 * streak), IceByte(light * 0.85), IceByte(light * 0.92), IceByte(light)));
    }
  }
  return canvas;
}

Canvas Shard() {
  constexpr int kSize = 32;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double dx = std::fabs((x + 0.5) / kSize * 2.0 - 1.0);
      const double dy = std::fabs((y + 0.5) / kSize * 2.0 - 1.0);
      // The diamond's edge lies at 0.625 sideways and at 1 up and down. Outside it the value is
      // negative, which IceByte clamps to transparent; the factor 3 below makes it solid from a
      // third inwards.
      const double inside = 1.0 - (dx * 1.6 + dy);
      canvas.set(x, y, Argb(IceByte(inside * 3.0), 255, 255, 255));
    }
  }
  return canvas;
}

Canvas VortexRing() {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = (x + 0.5) / kSize * 2.0 - 1.0;
      const double py = (y + 0.5) / kSize * 2.0 - 1.0;
      const double d = std::hypot(px, py);
      const double ring = std::max(0.0, 1.0 - std::fabs(d - 0.75) / 0.2);
      // Three times the angle gives three arms and, being whole, hides the jump of atan2 at the
      // left side. Adding 6 * d twists them with the distance, the cube narrows them, and the last
      // factor fades them towards the centre.
      const double arms = d < 0.95 ? std::pow(0.5 + 0.5 * std::cos(3.0 * std::atan2(py, px) + 6.0 * d), 3.0) * d : 0.0;
      canvas.set(x, y, Argb(IceByte(std::max(ring, arms)), 255, 255, 255));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> IceEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("ice_00", CrystalSkin());
  pictures.emplace_back("ice_01", Shard());
  pictures.emplace_back("circle_19", VortexRing());
  return pictures;
}

}  // namespace sample_art
