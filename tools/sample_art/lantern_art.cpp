#include "tools/sample_art/lantern_art.h"

#include "tools/sample_art/shapes.h"

namespace sample_art {
namespace {

// A flame standing on the bottom edge of its cell: a round foot and a point reaching the top.
void Flame(Canvas& canvas, double left, double top, double width, double height) {
  const uint32_t outer = Argb(255, 240, 120, 30), inner = Argb(255, 255, 230, 120);
  const double r = width / 2 - 1, cx = left + width / 2, foot = top + height - 1 - r;
  FillTriangle(canvas, cx - r, foot, cx + r, foot, cx, top + 1, outer);
  RoundedBox(canvas, cx - r, foot - r, cx + r, foot + r, r, 0, outer, outer);
  const double ir = r / 2;
  FillTriangle(canvas, cx - ir, foot + r / 3, cx + ir, foot + r / 3, cx, top + height / 3, inner);
  RoundedBox(canvas, cx - ir, foot + r / 3 - ir, cx + ir, foot + r / 3 + ir, ir, 0, inner, inner);
}

}  // namespace

Canvas LanternAtlas() {
  const uint32_t metal = Argb(255, 60, 60, 72), glass = Argb(255, 250, 210, 120), eye = Argb(255, 40, 30, 30);
  Canvas atlas(128, 64);
  RoundedBox(atlas, 10, 0, 38, 8, 3, 2, metal, metal);                      // cap
  RoundedBox(atlas, 4, 8, 44, 56, 6, 3, glass, metal);                      // glass in its frame
  RoundedBox(atlas, 2, 56, 46, 64, 3, 2, metal, metal);                     // foot
  RoundedBox(atlas, 15, 24, 21, 32, 3, 0, eye, eye);                        // the spirit's eyes
  RoundedBox(atlas, 27, 24, 33, 32, 3, 0, eye, eye);
  RoundedBox(atlas, 50, 0, 62, 40, 6, 2, Argb(255, 200, 170, 140), metal);  // arm
  Flame(atlas, 64, 0, 24, 32);
  Flame(atlas, 88, 0, 24, 24);
  return atlas;
}

}  // namespace sample_art
