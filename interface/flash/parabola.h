#pragma once
// The quadratic through three points, as the arcs of the battle view fit it.
namespace velkor::Interface {

// a·(x + shift)² + b·(x + shift) + c through the three points, in single precision (see
// fit_parabola in interface/motion/fit_parabola.h).
struct parabola_t {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float shift = 0.0f;

  float operator()(float x) const;
};

parabola_t fit_parabola3(float x0, float y0, float x1, float y1, float x2, float y2);

}  // namespace velkor::Interface
