#include "tools/sample_art/heal_trap_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

int GlintByte(double level) { return static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5); }

// A bright core fading out, with a faint rim like a bubble's edge catching the light.
Canvas BubbleGlitter() {
  constexpr int kSize = 32;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = (x + 0.5) / kSize * 2.0 - 1.0;
      const double py = (y + 0.5) / kSize * 2.0 - 1.0;
      const double d = std::hypot(px, py);
      const double core = std::pow(std::max(0.0, 1.0 - d / 0.5), 2.0);
      const double rim = std::max(0.0, 1.0 - std::fabs(d - 0.8) / 0.12) * 0.5;
      canvas.set(x, y, Argb(GlintByte(std::max(core, rim)), 255, 255, 255));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> HealTrapEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("Bubble_add", BubbleGlitter());
  return pictures;
}

}  // namespace sample_art
