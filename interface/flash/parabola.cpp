#include "interface/flash/parabola.h"

namespace velkor::Interface {

float parabola_t::operator()(float x) const {
  const float u = x + shift;
  return a * u * u + b * u + c;
}

parabola_t fit_parabola3(float x0, float y0, float x1, float y1, float x2, float y2) {
  parabola_t result;
  while (x0 + result.shift == 0.0f || x1 + result.shift == 0.0f) result.shift += 1.0f;
  const float xs[3] = {x0 + result.shift, x1 + result.shift, x2 + result.shift};
  const float ys[3] = {y0, y1, y2};
  float m[3][4];
  for (int row = 0; row < 3; ++row) {
    m[row][0] = xs[row] * xs[row];
    m[row][1] = xs[row];
    m[row][2] = 1.0f;
    m[row][3] = ys[row];
  }
  for (int i = 0; i < 3; ++i) {
    const float pivot = m[i][i];
    for (int k = 0; k < 4; ++k) m[i][k] /= pivot;
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      const float factor = m[j][i];
      for (int k = 0; k < 4; ++k) m[j][k] -= factor * m[i][k];
    }
  }
  result.a = m[0][3];
  result.b = m[1][3];
  result.c = m[2][3];
  return result;
}

}  // namespace velkor::Interface
