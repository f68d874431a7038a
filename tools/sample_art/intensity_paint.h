#pragma once
// Painting a picture as the alpha of one colour from an intensity function.
#include <functional>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// An intensity 0..1 at (u, v), both running -1..1 across the painted area.
using intensity_fn = std::function<double(double u, double v)>;

// Fills the width x height area at (left, top) with the colour at the intensity as its alpha.
void Paint(Canvas& canvas, int left, int top, int width, int height, int r, int g, int b, const intensity_fn& at);
// The same with a grey as deep as it is opaque: for pictures that the subtracting layers
// (destination times one minus the source colour) also draw, where white would darken the whole
// square.
void PaintGrey(Canvas& canvas, int left, int top, int width, int height, const intensity_fn& at);

}  // namespace sample_art
