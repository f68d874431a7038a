/*
 * Draws the charm, petal, leaf and blade pictures from fixed shapes and returns them as named
 * canvases. The charm is laid down in opaque colours, later strokes over earlier ones. The other
 * painters hand Paint a colour and a function of u and v that gives the strength at a point,
 * mostly a distance to the outline scaled up so that the edge is short but soft. One blade painter
 * serves four sheets, which differ in colour and guard position.
 */
#include "tools/sample_art/petal_talisman_effect_art.h"

#include <algorithm>
#include <cmath>

#include "tools/sample_art/intensity_paint.h"

namespace sample_art {
namespace {

constexpr double kPetalPi = 3.141592653589793;

Canvas Charm() {
  constexpr int kWidth = 32;
  constexpr int kHeight = 96;
  Canvas canvas(kWidth, kHeight, 0xFFF4F0E0);
  for (int x = 0; x < kWidth; ++x) {
    for (int y : {0, 1, kHeight - 2, kHeight - 1}) canvas.set(x, y, 0xFFB02020);
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x : {0, 1, kWidth - 2, kWidth - 1}) canvas.set(x, y, 0xFFB02020);
  }
  // A dark seal stroke down the middle with a red stamp.
  canvas.fill_rect(14, 12, 18, 80, 0xFF202020);
  canvas.fill_rect(8, 24, 24, 28, 0xFF202020);
  // Comes last because it covers part of the upright stroke.
  canvas.fill_rect(10, 64, 22, 76, 0xFFC03030);
  return canvas;
}

Canvas Heart() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double x = u * 1.2;
    // Negating v turns the lobes upwards. The curve's expression is negative inside the heart, so
    // its sign is flipped below: at x = y = 0 it gives 0.125 * 40 = 5, clamped to 1.
    const double y = -v * 1.2 + 0.25;
    const double a = x * x + y * y - 0.5;
    return std::clamp(-(a * a * a - x * x * y * y * y) * 40.0, 0.0, 1.0);
  });
  return canvas;
}

// Five notched petals round a small centre.
Canvas Blossom() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double a = std::atan2(v, u);
    // The outline's radius at angle a. The first cosine peaks five times a turn; the narrow second
    // one dents each tip, so the radius is 0.8 on the axis but about 0.93 just beside it. It stays
    // at 0.4 or more, so the division below is sound.
    const double petals = 0.55 + 0.4 * std::fabs(std::cos(2.5 * a)) - 0.15 * std::pow(std::fabs(std::cos(5.0 * a)), 20.0);
    return (1.0 - std::hypot(u, v) / petals) * 5.0;
  });
  return canvas;
}

// A fan with a notch at the top of its edge.
Canvas Fan() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double y = v - 0.8;
    // Angle from straight up, seen from the fan's apex at v = 0.8. The edge lies 1.5 away, or 1.3
    // within the notch; the narrow strip below the apex is the stalk.
    const double a = std::atan2(u, -y);
    const double r = std::hypot(u, y);
    const double notch = std::fabs(a) < 0.08 ? 0.2 : 0.0;
    if (std::fabs(a) > 0.9 || y > 0.0) return std::fabs(u) < 0.05 && y > 0.0 && y < 0.2 ? 1.0 : 0.0;
    return (1.0 - r / (1.5 - notch)) * 5.0;
  });
  return canvas;
}

// A long feather: a thin shaft with soft barbs.
Canvas Feather() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    // Half the vane's width, shrinking to 0 at both ends; the lower bound in the division below
    // covers those ends.
    const double vane = 0.35 * std::sqrt(std::max(0.0, 1.0 - v * v));
    const double shaft = std::fabs(u) < 0.04 ? 1.0 : 0.0;
    return std::max(shaft, (1.0 - std::fabs(u) / std::max(vane, 1e-3)) * 2.0);
  });
  return canvas;
}

// An oval leaf with a midrib.
Canvas Leaf() {
  Canvas canvas(64, 64);
  Paint(canvas, 0, 0, 64, 64, 255, 255, 255, [](double u, double v) {
    const double r = std::hypot(u / 0.55, v / 0.95);
    const double rib = std::fabs(u) < 0.03 ? 0.6 : 1.0;
    return (1.0 - r) * 6.0 * rib;
  });
  return canvas;
}

// Eight frames of a blade pointing up the cell, a glint sliding down it.
Canvas BladeSheet(int r, int g, int b, double guardAt) {
  constexpr int kCellWidth = 16;
  constexpr int kCellHeight = 128;
  Canvas canvas(kCellWidth * 8, kCellHeight);
  for (int frame = 0; frame < 8; ++frame) {
    const double glint = -0.9 + frame * 0.25;
    Paint(canvas, frame * kCellWidth, 0, kCellWidth, kCellHeight, r, g, b, [=](double u, double v) {
      // Half the width at v: from 0 at the tip to 0.6 at the guard, then a short full-width guard,
      // then a grip of 0.3.
      const double half = v < guardAt ? 0.6 * (v + 1.0) / (guardAt + 1.0) : (v < guardAt + 0.08 ? 1.0 : 0.3);
      const double body = (1.0 - std::fabs(u) / std::max(half, 1e-3)) * 4.0;
      const double shine = std::exp(-std::pow((v - glint) * 8.0, 2.0));
      // Body reaches 4 on the axis, so it is clamped before the glint scales it; the product then
      // runs from 0.75 to 1 there.
      return std::clamp(body, 0.0, 1.0) * (0.75 + 0.25 * shine);
    });
  }
  return canvas;
}

}  // namespace

std::vector<std::pair<std::string, Canvas>> PetalTalismanEffectPictures() {
  std::vector<std::pair<std::string, Canvas>> pictures;
  pictures.emplace_back("fuda", Charm());
  pictures.emplace_back("heart_01", Heart());
  pictures.emplace_back("sakura", Blossom());
  pictures.emplace_back("ginkgo", Fan());
  pictures.emplace_back("plume", Feather());
  pictures.emplace_back("leaf00", Leaf());
  pictures.emplace_back("spear_p", BladeSheet(255, 200, 120, 0.55));
  pictures.emplace_back("spear_n", BladeSheet(220, 230, 255, 0.55));
  pictures.emplace_back("spear_f", BladeSheet(255, 140, 80, 0.55));
  pictures.emplace_back("sword_n", BladeSheet(235, 235, 235, 0.3));
  return pictures;
}

}  // namespace sample_art
