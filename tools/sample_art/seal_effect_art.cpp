/*
 * Describes each seal picture as a function of (u, v) that returns a level, and hands it to Paint
 * to fill a 64 x 64 cell in white. Soft supplies the faded edges throughout, and SquareDistance
 * gives the trap marks their square outlines. The pictures are independent of each other.
 */
#include "tools/sample_art/seal_effect_art.h"

#include <algorithm>
#include <cmath>

#include "tools/sample_art/intensity_paint.h"

namespace sample_art {
namespace {

constexpr double kSealPi = 3.14159265358979;

// Falls from 1 at distance 0 to 0 at `width`. Negative distances also give 1, which FilledSquare
// uses for its solid middle.
double Soft(double distance, double width) { return std::clamp(1.0 - distance / width, 0.0, 1.0); }

// The symbol's dark half is kept faint rather than clear so the whole disc reads when tinted.
Canvas Yinyang() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double r = std::hypot(u, v);
    if (r > 0.95) return Soft(r - 0.95, 0.04);
    const double upper = std::hypot(u, v + 0.475);
    const double lower = std::hypot(u, v - 0.475);
    // The order matters, as each test overrides the ones before: the halves, then the two lobes,
    // then the small eye in each lobe. The lobes' radius of 0.475 is half the disc's, so they meet
    // at the centre.
    bool light = u < 0.0;
    if (upper < 0.475) light = true;
    if (lower < 0.475) light = false;
    if (upper < 0.14) light = false;
    if (lower < 0.14) light = true;
    return light ? 1.0 : 0.25;
  });
  return canvas;
}

// Points of equal distance form a square: (0.5, -0.8) gives 0.8.
double SquareDistance(double u, double v) { return std::max(std::fabs(u), std::fabs(v)); }

Canvas FilledSquare() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) { return Soft(SquareDistance(u, v) - 0.7, 0.28); });
  return canvas;
}

Canvas SquareFrame() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double d = SquareDistance(u, v);
    // The outer line covers distances 0.81 to 0.95, the fainter inner one 0.56 to 0.64, so they
    // never overlap.
    return std::max(Soft(std::fabs(d - 0.88), 0.07), 0.6 * Soft(std::fabs(d - 0.6), 0.04));
  });
  return canvas;
}

Canvas SquareGlow() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double d = SquareDistance(u, v);
    // The power narrows the glow: a level of 0.5 drops to about 0.35.
    return std::pow(Soft(std::fabs(d - 0.75), 0.25), 1.5);
  });
  return canvas;
}

// Row one: four-pointed sparks of growing reach; row two: wisps curling by cell.
Canvas KyperSheet() {
  Canvas canvas(256, 128);
  for (int cell = 0; cell < 4; ++cell) {
    const double reach = 0.5 + 0.15 * cell;
    Paint(canvas, cell * 64, 0, 64, 64, 255, 255, 255, [=](double u, double v) {
      const double core = Soft(std::hypot(u, v), 0.35);
      // Each ray is a product of a narrow falloff across it and a long one along it; the reach
      // grows from 0.5 to 0.95 over the cells.
      const double ray = std::max(Soft(std::fabs(u), 0.06) * Soft(std::fabs(v), reach),
                                  Soft(std::fabs(v), 0.06) * Soft(std::fabs(u), reach));
      return std::max(core, ray);
    });
    const double curl = 1.0 + 0.5 * cell;
    Paint(canvas, cell * 64, 64, 64, 64, 255, 255, 255, [=](double u, double v) {
      const double r = std::hypot(u, v);
      if (r > 0.95) return 0.0;
      // The turn grows with the radius, which bends the two straight arms where the sine is zero
      // into spirals. Later cells curl more, from 1.0 to 2.5.
      const double a = std::atan2(v, u) + curl * r * kSealPi;
      return Soft(std::fabs(std::sin(a)), 0.35) * Soft(r, 0.95);
    });
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> SealEffectPictures() {
  return {{"yinyang", Yinyang()},
          {"square01", FilledSquare()},
          {"square02", SquareFrame()},
          {"square03", SquareGlow()},
          {"kyper0", KyperSheet()}};
}

}  // namespace sample_art
