#pragma once
// The parabola a·x² + b·x + c through three points, in single precision. The points are shifted
// right by s so that no early pivot of the elimination (which does not pivot) is zero.
namespace velkor::Interface {

struct parabola3_t {
  float a;
  float b;
  float c;
  float s;

  float at(float x) const {
    const float shifted = x + s;
    return a * shifted * shifted + b * shifted + c;
  }
};

parabola3_t fit_parabola3(float x0, float y0, float x1, float y1, float x2, float y2);

}  // namespace velkor::Interface
