#pragma once
// The parabola a·x² + b·x + c through three points, in the precision of its arguments: the toss
// fits its arc in double. The points are shifted right by s so that no early pivot of the
// elimination (which does not pivot) is zero. The single-precision fit of the moves, the flying
// item and the HUD, fit_parabola3 (interface/flash/parabola.h), is this fit in float.
namespace velkor::Interface {

template <class Real>
struct basic_parabola3_t {
  Real a;
  Real b;
  Real c;
  Real s;

  Real at(Real x) const {
    const Real shifted = x + s;
    return a * shifted * shifted + b * shifted + c;
  }
};

template <class Real>
basic_parabola3_t<Real> fit_parabola(Real x0, Real y0, Real x1, Real y1, Real x2, Real y2) {
  Real s = 0;
  while (x0 + s == 0 || x1 + s == 0) s += 1;

  const Real xs[3] = {x0 + s, x1 + s, x2 + s};
  const Real ys[3] = {y0, y1, y2};
  Real rows[3][4];
  for (int i = 0; i < 3; ++i) {
    rows[i][0] = xs[i] * xs[i];
    rows[i][1] = xs[i];
    rows[i][2] = 1;
    rows[i][3] = ys[i];
  }
  for (int k = 0; k < 3; ++k) {
    const Real pivot = rows[k][k];
    for (int j = k; j < 4; ++j) rows[k][j] /= pivot;
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      const Real factor = rows[i][k];
      for (int j = k; j < 4; ++j) rows[i][j] -= factor * rows[k][j];
    }
  }
  return {rows[0][3], rows[1][3], rows[2][3], s};
}

}  // namespace velkor::Interface
