/*
 * Evaluates a fitted quadratic at a shifted x and copies the general fit's four coefficients into
 * the small type that callers keep.
 */
#include "interface/flash/parabola.h"

#include "interface/motion/fit_parabola.h"

namespace velkor::Interface {

float parabola_t::operator()(float x) const {
  const float u = x + shift;
  return a * u * u + b * u + c;
}

parabola_t fit_parabola3(float x0, float y0, float x1, float y1, float x2, float y2) {
  const basic_parabola3_t<float> fit = fit_parabola(x0, y0, x1, y1, x2, y2);
  return {fit.a, fit.b, fit.c, fit.s};
}

}  // namespace velkor::Interface
