/*
 * Paints the hit effects' tube band, white with its brightness held in the alpha, and returns it
 * under its file name.
 */
#include "tools/sample_art/hit_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

constexpr int kHitSize = 64;

uint32_t WhiteOf(double level) {
  return Argb(static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5), 255, 255, 255);
}

Canvas TubeBand() {
  Canvas canvas(kHitSize, kHitSize);
  for (int y = 0; y < kHitSize; ++y) {
    for (int x = 0; x < kHitSize; ++x) {
      const double u = (x + 0.5) / kHitSize;
      const double v = (y + 0.5) / kHitSize;
      // Four whole cosine waves across the width keep the left and right edges matched; the factor
      // swings between 0.5 and 1, and v * v leaves a quarter at mid height.
      const double streaks = 0.75 + 0.25 * std::cos(u * 6.283185307179586 * 4.0);
      canvas.set(x, y, WhiteOf(v * v * streaks));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> HitEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("effect01", TubeBand());
  return pictures;
}

}  // namespace sample_art
