/*
 * Computes the magic circle pixel by pixel instead of drawing shapes: a pixel's centre becomes (u,
 * v) in -1..1, MagicCircle gives the brightest of the rings and star strokes there, and that level
 * becomes the alpha of a white pixel.
 */
#include "tools/sample_art/riser_circle_effect_art.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sample_art {
namespace {

constexpr double kRiserPi = 3.14159265358979323846;

// How close (u, v) lies to the segment from a to b, as a level falling off over `width`.
double Stroke(double u, double v, double ax, double ay, double bx, double by, double width) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // The nearest point is held between the two ends, which gives the stroke round caps. The ends
  // must differ, or this divides by zero.
  const double t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double d = std::hypot(u - (ax + t * dx), v - (ay + t * dy));
  return std::max(0.0, 1.0 - d / width);
}

// For radius 0.92 and width 0.04, a distance of 0.94 gives 0.5.
double RingLevel(double d, double radius, double width) { return std::max(0.0, 1.0 - std::fabs(d - radius) / width); }

double MagicCircle(double u, double v) {
  const double d = std::hypot(u, v);
  // Taking the largest level instead of a sum keeps crossings no brighter than a single line.
  double level = std::max({RingLevel(d, 0.92, 0.04), RingLevel(d, 0.82, 0.03), RingLevel(d, 0.2, 0.03)});
  // The star joins every second of five points on the inner ring.
  for (int i = 0; i < 5; ++i) {
    const double a = kRiserPi / 2.0 + 2.0 * kRiserPi * i / 5.0;
    // The strokes run 0-2, 1-3, 2-4, 3-0 and 4-1, so each point ends two of them and the star
    // closes.
    const double b = kRiserPi / 2.0 + 2.0 * kRiserPi * ((i + 2) % 5) / 5.0;
    level = std::max(level, Stroke(u, v, 0.82 * std::cos(a), 0.82 * std::sin(a), 0.82 * std::cos(b),
                                   0.82 * std::sin(b), 0.035));
  }
  return level;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> RiserCircleEffectPictures() {
  constexpr int kSize = 128;
  Canvas circle(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double u = (x + 0.5) / kSize * 2.0 - 1.0;
      const double v = (y + 0.5) / kSize * 2.0 - 1.0;
      const int level = static_cast<int>(255.0 * std::clamp(MagicCircle(u, v), 0.0, 1.0) + 0.5);
      circle.set(x, y, Argb(level, 255, 255, 255));
    }
  }
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("magic_00", std::move(circle));
  return pictures;
}

}  // namespace sample_art
