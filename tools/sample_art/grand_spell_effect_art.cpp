/*
 * Paints four spell pictures pixel by pixel: two sheets of ice splinters and two rune circles.
 * Each painter maps pixel centres to -1..1, turns a distance into an alpha, and goes through
 * SpellLevel for its bytes. GrandSpellEffectPictures runs the painters and pairs each canvas with
 * the bare name that the caller builds a file name from.
 */
#include "tools/sample_art/grand_spell_effect_art.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

constexpr double kSpellPi = 3.14159265358979323846;

// Clamps first, so an overshooting level cannot leave 0..255, then adds a half to round: 0.5 gives
// 128.
int SpellLevel(double level) { return static_cast<int>(255.0 * std::clamp(level, 0.0, 1.0) + 0.5); }

// A splinter in every quarter: a thin diamond along `angle`, brightest along its spine.
Canvas IceShard(double angle) {
  constexpr int kSize = 64;
  constexpr int kQuarter = kSize / 2;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The modulo restarts the coordinates in each quarter, so x = 8 and x = 40 both give about
      // -0.47 and the four splinters are identical.
      const double px = ((x % kQuarter) + 0.5) / kQuarter * 2.0 - 1.0;
      const double py = ((y % kQuarter) + 0.5) / kQuarter * 2.0 - 1.0;
      const double along = px * std::cos(angle) + py * std::sin(angle);
      const double across = -px * std::sin(angle) + py * std::cos(angle);
      // The diamond reaches 0.95 along its axis and 0.3 across it, so at no angle does it cross
      // into the next quarter.
      const double shape = std::fabs(along) / 0.95 + std::fabs(across) / 0.3;
      if (shape >= 1.0) continue;
      const double spine = 1.0 - std::fabs(across) / 0.3;
      canvas.set(x, y, Argb(SpellLevel(0.5 + 0.5 * (1.0 - shape)), SpellLevel(0.75 + 0.25 * spine),
                            SpellLevel(0.85 + 0.15 * spine), 255));
    }
  }
  return canvas;
}

// Distance from (px, py) to the segment from a to b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // Clamping t keeps the nearest point on the segment, not on its endless line. The ends must
  // differ, or this divides by zero.
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Two rings and a star of `points` points joined every `step`-th point, with tick marks
// between the rings.
Canvas RuneCircle(int points, int step) {
  constexpr int kSize = 128;
  Canvas canvas(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double px = (x + 0.5) / kSize * 2.0 - 1.0;
      const double py = (y + 0.5) / kSize * 2.0 - 1.0;
      const double d = std::hypot(px, py);
      double line = std::min(std::fabs(d - 0.95), std::fabs(d - 0.78));
      const double a = std::atan2(py, px);
      // The remainder is the offset from the nearest of 24 marks, 15 degrees apart; 0.12 of that
      // makes a tick reach 1.8 degrees to either side.
      if (d > 0.8 && d < 0.93 && std::fabs(std::remainder(a * 24.0 / (2.0 * kSpellPi), 1.0)) < 0.12) line = 0.0;
      for (int i = 0; i < points; ++i) {
        // The quarter turn back puts the first point at the top, as y runs downwards. With 5
        // points and step 2 the lines join 0-2-4-1-3-0; with 6 they form two triangles.
        const double a0 = 2.0 * kSpellPi * i / points - kSpellPi / 2.0;
        const double a1 = 2.0 * kSpellPi * (i + step) / points - kSpellPi / 2.0;
        line = std::min(line, SegmentDistance(px, py, 0.78 * std::cos(a0), 0.78 * std::sin(a0),
                                              0.78 * std::cos(a1), 0.78 * std::sin(a1)));
      }
      // The line fades to nothing 0.025 from its middle, which is 1.6 pixels at this size.
      const double alpha = std::clamp(1.0 - line / 0.025, 0.0, 1.0);
      canvas.set(x, y, Argb(SpellLevel(alpha), 255, 255, 255));
    }
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> GrandSpellEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("ice_04", IceShard(kSpellPi / 4.0));
  pictures.emplace_back("ice_05", IceShard(-kSpellPi / 3.0));
  pictures.emplace_back("magic_01", RuneCircle(6, 2));
  pictures.emplace_back("magic_02", RuneCircle(5, 2));
  return pictures;
}

}  // namespace sample_art
