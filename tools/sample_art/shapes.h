#pragma once
// Anti-aliased shapes on a canvas, sampled 4 x 4 per pixel.
#include <cstdint>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// The triangle (ax, ay), (bx, by), (cx, cy) in pixel coordinates (pixel centres at + 0.5).
void FillTriangle(Canvas& canvas, double ax, double ay, double bx, double by, double cx,
                  double cy, uint32_t argb);
// A rectangle with rounded corners of radius `radius`, filled, with an outline `thickness` wide.
void RoundedBox(Canvas& canvas, double left, double top, double right, double bottom,
                double radius, double thickness, uint32_t fill, uint32_t outline);

}  // namespace sample_art
