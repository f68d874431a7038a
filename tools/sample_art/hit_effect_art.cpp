#include "tools/sample_art/hit_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

constexpr int kSize = 64;

uint32_t WhiteOf(double level) {
  return Argb(static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5), 255, 255, 255);
}

Canvas TubeBand() {
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double u = (x + 0.5) / kSize;
      const double v = (y + 0.5) / kSize;
      const double streaks = 0.75 + 0.25 * std::cos(u * 6.283185307179586 * 4.0);
      canvas.set(x, y, WhiteOf(v * v * streaks));
    }
  }
  return canvas;
}

Canvas IceShard() {
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double across = std::fabs((x + 0.5) / kSize * 2.0 - 1.0);
      const double along = std::fabs((y + 0.5) / kSize * 2.0 - 1.0);
      const double edge = 1.0 - along;  // the half width the diamond has at this height
      const double inside = edge * 0.45 - across;
      const double level = inside <= 0.0 ? 0.0 : std::min(1.0, 0.5 + inside * 6.0);
      canvas.set(x, y, WhiteOf(level));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> HitEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("effect01", TubeBand());
  pictures.emplace_back("ice_01", IceShard());
  return pictures;
}

}  // namespace sample_art
