/*
 * Draws shapes by testing 16 points in each pixel and blending the colour in by the share that
 * lies inside. FillTriangle tests against three edges, RoundedBox against a signed distance that
 * also separates outline from fill. Both draw over what the canvas already holds.
 */
#include "tools/sample_art/shapes.h"

#include <algorithm>
#include <cmath>

namespace sample_art {
namespace {

constexpr int kSamples = 4;

// Cross product whose sign tells on which side of the line a-b the point p lies; for a triangle's
// third corner it is twice the signed area.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Signed distance to a rounded rectangle (negative inside).
double BoxDistance(double x, double y, double left, double top, double right, double bottom,
                   double radius) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  // The box is shrunk by the radius, the distance to that core is taken, and the radius is
  // subtracted again. In a 10 x 10 box with radius 2, the point (5, 1) gives 1 - 2 = -1. The
  // radius must not exceed half the shorter side.
  const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace

void FillTriangle(Canvas& canvas, double ax, double ay, double bx, double by, double cx,
                  double cy, uint32_t argb) {
  const int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx})));
  const int x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
  const int y0 = static_cast<int>(std::floor(std::min({ay, by, cy})));
  const int y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
  const double area = Edge(ax, ay, bx, by, cx, cy);
  // With no area all the products below would be 0 and pass the test, painting the whole bounding
  // box.
  if (area == 0) return;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          // Multiplying by the area makes the inside positive for corners given in either turning
          // direction.
          const double e0 = Edge(ax, ay, bx, by, px, py) * area;
          const double e1 = Edge(bx, by, cx, cy, px, py) * area;
          const double e2 = Edge(cx, cy, ax, ay, px, py) * area;
          inside += e0 >= 0 && e1 >= 0 && e2 >= 0;
        }
      }
      if (inside) canvas.blend(x, y, argb, inside / double(kSamples * kSamples));
    }
  }
}

void RoundedBox(Canvas& canvas, double left, double top, double right, double bottom,
                double radius, double thickness, uint32_t fill, uint32_t outline) {
  for (int y = static_cast<int>(top); y < static_cast<int>(std::ceil(bottom)); ++y) {
    for (int x = static_cast<int>(left); x < static_cast<int>(std::ceil(right)); ++x) {
      int in_fill = 0, in_line = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double d = BoxDistance(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, left,
                                       top, right, bottom, radius);
          if (d <= 0) {
            // The outline lies inward from the box's edge, so a thicker one takes from the fill
            // and never enlarges the box.
            if (d > -thickness) {
              ++in_line;
            } else {
              ++in_fill;
            }
          }
        }
      }
      constexpr double kAll = kSamples * kSamples;
      // A pixel on the border between fill and outline gets two blends, the outline over the fill,
      // each weighted by its own samples.
      if (in_fill) canvas.blend(x, y, fill, in_fill / kAll);
      if (in_line) canvas.blend(x, y, outline, in_line / kAll);
    }
  }
}

}  // namespace sample_art
