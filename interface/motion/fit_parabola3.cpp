#include "interface/motion/fit_parabola3.h"

namespace velkor::Interface {

parabola3_t fit_parabola3(float x0, float y0, float x1, float y1, float x2, float y2) {
  float s = 0.0f;
  while (x0 + s == 0.0f || x1 + s == 0.0f) s += 1.0f;

  float rows[3][4];
  const float xs[3] = {x0 + s, x1 + s, x2 + s};
  const float ys[3] = {y0, y1, y2};
  for (int i = 0; i < 3; ++i) {
    rows[i][0] = xs[i] * xs[i];
    rows[i][1] = xs[i];
    rows[i][2] = 1.0f;
    rows[i][3] = ys[i];
  }
  for (int k = 0; k < 3; ++k) {
    const float pivot = rows[k][k];
    for (int j = k; j < 4; ++j) rows[k][j] /= pivot;
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      const float factor = rows[i][k];
      for (int j = k; j < 4; ++j) rows[i][j] -= factor * rows[k][j];
    }
  }
  return {rows[0][3], rows[1][3], rows[2][3], s};
}

}  // namespace velkor::Interface
