/*
 * Builds two effect pictures from formulas, with no input, and returns each with its name. Both
 * painters map a pixel's centre to coordinates between -1 and 1 and work from distances there. The
 * pan sorts each pixel into one zone of colour, while the galaxy stays white and varies only its
 * alpha.
 */
#include "tools/sample_art/pan_galaxy_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

constexpr double kGalaxyPi = 3.14159265358979323846;

int Level(double level) { return static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5); }

Canvas FryingPan() {
  constexpr int kSize = 64;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = (x + 0.5) / kSize * 2.0 - 1.0;
      const double py = (y + 0.5) / kSize * 2.0 - 1.0;
      // The pan's centre sits up and left so the handle fits towards the corner.
      const double d = std::hypot(px + 0.2, py + 0.2);
      const bool rim = d < 0.72 && d >= 0.62;
      const bool bottom = d < 0.62;
      const double along = (px + py) / std::sqrt(2.0);
      const double across = std::fabs(px - py) / std::sqrt(2.0);
      // Starts at 0.3 on the diagonal, short of the rim's outer edge at about 0.44, so no gap
      // opens; rim and bottom are tested first and cover the overlap.
      const bool handle = along > 0.3 && along < 1.3 && across < 0.09;
      if (rim) {
        canvas.set(x, y, Argb(255, 150, 150, 160));
      } else if (bottom) {
        const int shade = Level(0.2 + 0.15 * (1.0 - d));
        canvas.set(x, y, Argb(255, shade, shade, shade + 10));
      } else if (handle) {
        canvas.set(x, y, Argb(255, 110, 70, 40));
      } else {
        canvas.set(x, y, Argb(0, 0, 0, 0));
      }
    }
  }
  return canvas;
}

Canvas Galaxy() {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = (x + 0.5) / kSize * 2.0 - 1.0;
      const double py = (y + 0.5) / kSize * 2.0 - 1.0;
      const double d = std::hypot(px, py);
      // Three arms: the whole factor 3 also hides the jump of atan2 at half a turn. The term in d
      // winds them, the power thins them.
      const double arms = std::pow(0.5 + 0.5 * std::cos(3.0 * std::atan2(py, px) - 7.0 * d), 4.0);
      const double core = std::exp(-d * d * 30.0);
      // Full strength up to d = 2/3, then falling to 0 at d = 1.
      const double fade = std::clamp((1.0 - d) * 3.0, 0.0, 1.0);
      canvas.set(x, y, Argb(Level(std::max(core, arms * fade)), 255, 255, 255));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> PanGalaxyEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("frypan", FryingPan());
  pictures.emplace_back("galaxy01", Galaxy());
  return pictures;
}

}  // namespace sample_art
