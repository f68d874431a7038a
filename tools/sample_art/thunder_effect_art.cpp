#include "tools/sample_art/thunder_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

uint32_t WhiteAt(double level) {
  return Argb(static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5), 255, 255, 255);
}

// Within each quarter of 0..1: 1 along the quarter's middle, 0 at its edges, the quarters
// growing harder from the first to the last.
double QuarterBand(double s) {
  const int quarter = std::min(3, static_cast<int>(s * 4.0));
  const double across = 1.0 - std::fabs((s * 4.0 - quarter) * 2.0 - 1.0);
  return std::pow(across, 0.8 + 0.4 * quarter);
}

Canvas ThunderBeam() {
  constexpr int kSize = 64;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double u = (x + 0.5) / kSize;
      const double v = (y + 0.5) / kSize;
      canvas.set(x, y, WhiteAt(std::max(QuarterBand(u), QuarterBand(v))));
    }
  }
  return canvas;
}

// A ring of the radius and thickness (fractions of the half size) over a glow of `fill` inside.
Canvas ThunderRing(double radius, double thickness, double fill) {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot((x + 0.5) / kSize * 2.0 - 1.0, (y + 0.5) / kSize * 2.0 - 1.0);
      const double ring = std::max(0.0, 1.0 - std::fabs(d - radius) / thickness);
      const double inside = d < radius ? fill * (d / radius) : 0.0;
      canvas.set(x, y, WhiteAt(std::max(ring, inside)));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> ThunderEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("beam_02", ThunderBeam());
  pictures.emplace_back("circle_01", ThunderRing(0.55, 0.45, 0.5));
  pictures.emplace_back("circle_17", ThunderRing(0.8, 0.15, 0.3));
  pictures.emplace_back("ring00", ThunderRing(0.7, 0.28, 0.0));
  return pictures;
}

}  // namespace sample_art
