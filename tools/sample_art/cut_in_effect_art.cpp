#include "tools/sample_art/cut_in_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

int CutInByte(double level) { return static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5); }

// How far inside a figure the point (x, y) lies, in units of the figure's width (0 on its edge,
// negative outside): a head over shoulders, a torso and a raised sword arm.
double FigureDepth(double x, double y) {
  const double head = 0.2 - std::hypot(x - 0.5, y - 0.36);
  const double torsoHalf = 0.22 + 0.2 * std::clamp((y - 0.55) / 0.4, 0.0, 1.0);
  const double torso = std::min({torsoHalf - std::fabs(x - 0.5), y - 0.55, 1.96 - y});
  const double arm = std::min(0.05 - std::fabs((x - 0.72) - 0.3 * (0.9 - y)), std::min(y - 0.06, 0.9 - y));
  return std::max({head, torso, arm});
}

// The figure in `body` with a bright rim and a diagonal sheen, fading into clear ground.
Canvas Silhouette(int r, int g, int b) {
  constexpr int kWidth = 256;
  constexpr int kHeight = 512;
  Canvas canvas(kWidth, kHeight);
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      const double x = (px + 0.5) / kWidth;
      const double y = (py + 0.5) / kWidth;  // the figure's width is the unit
      const double depth = FigureDepth(x, y);
      if (depth < -0.01) continue;
      const double coverage = std::clamp(depth / 0.01 + 1.0, 0.0, 1.0);
      const double rim = std::clamp(1.0 - depth / 0.02, 0.0, 1.0);
      const double sheen = 0.25 * std::max(0.0, std::sin((x + y) * 9.0));
      const double light = std::max(rim, sheen);
      canvas.set(px, py,
                 Argb(CutInByte(coverage), CutInByte(r / 255.0 + light * (1.0 - r / 255.0)),
                      CutInByte(g / 255.0 + light * (1.0 - g / 255.0)), CutInByte(b / 255.0 + light * (1.0 - b / 255.0))));
    }
  }
  return canvas;
}

// White streaks along v at fixed columns, each broken into dashes of its own length.
Canvas SpeedLines() {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize);
  const struct {
    double column, width, period, duty, level;
  } streaks[] = {{0.08, 0.012, 0.5, 0.7, 0.9}, {0.21, 0.008, 0.25, 0.5, 0.6}, {0.37, 0.016, 1.0, 0.8, 1.0},
                 {0.52, 0.006, 0.5, 0.4, 0.5}, {0.66, 0.012, 0.25, 0.6, 0.8}, {0.83, 0.009, 1.0, 0.55, 0.7},
                 {0.94, 0.005, 0.5, 0.5, 0.4}};
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      const double u = (px + 0.5) / kSize;
      const double v = (py + 0.5) / kSize;
      double level = 0.0;
      for (const auto& streak : streaks) {
        const double across = std::max(0.0, 1.0 - std::fabs(u - streak.column) / streak.width);
        const double phase = std::fmod(v + streak.column * 3.0, streak.period) / streak.period;
        const double along = phase < streak.duty ? std::sin(phase / streak.duty * 3.14159265358979) : 0.0;
        level = std::max(level, across * along * streak.level);
      }
      canvas.set(px, py, Argb(CutInByte(level), 255, 255, 255));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> CutInEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("cut010", Silhouette(40, 60, 150));
  pictures.emplace_back("cutin01a", Silhouette(150, 40, 90));
  pictures.emplace_back("cutin", SpeedLines());
  return pictures;
}

}  // namespace sample_art
