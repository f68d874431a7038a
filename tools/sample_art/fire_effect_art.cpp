#include "tools/sample_art/fire_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

// Full white where `level` is 1, transparent where it is 0.
uint32_t White(double level) {
  return Argb(static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5), 255, 255, 255);
}

Canvas FireBeam() {
  constexpr int kSize = 64;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    // Across the band (v) bright in the middle; along it (u) a slow ripple so the scroll shows.
    const double across = 1.0 - std::fabs((y + 0.5) / kSize * 2.0 - 1.0);
    for (int x = 0; x < kSize; ++x) {
      const double along = 0.85 + 0.15 * std::cos((x + 0.5) / kSize * 2.0 * 3.14159265358979);
      canvas.set(x, y, White(std::pow(across, 1.5) * along));
    }
  }
  return canvas;
}

Canvas FourGlows() {
  constexpr int kQuarter = 32;
  Canvas canvas(2 * kQuarter, 2 * kQuarter);
  const double hardness[4] = {3.0, 2.0, 1.2, 2.5};  // upper left, upper right, lower left, lower right
  for (int cell = 0; cell < 4; ++cell) {
    const int left = (cell % 2) * kQuarter;
    const int top = (cell / 2) * kQuarter;
    for (int y = 0; y < kQuarter; ++y) {
      for (int x = 0; x < kQuarter; ++x) {
        const double d = std::hypot((x + 0.5) / kQuarter * 2.0 - 1.0, (y + 0.5) / kQuarter * 2.0 - 1.0);
        canvas.set(left + x, top + y, White(std::pow(std::max(0.0, 1.0 - d), hardness[cell])));
      }
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> FireEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("beam_00", FireBeam());
  pictures.emplace_back("par01", FourGlows());
  return pictures;
}

}  // namespace sample_art
