/*
 * Turns command arguments into ready values by calculation alone, with no state kept between
 * calls.
 */
#include "interface/motion/maker_values.h"

#include <cmath>
#include <limits>

#include "battle/stratum/grid.h"

namespace velkor::Interface {

toss_arc_t fit_toss_arc(double height) {
  const double xs[3] = {0.0, 0.5, 1.0};
  const double ys[3] = {0.0, height, 0.0};
  // The first x is 0, so the shift becomes 1 and the fit runs on 1, 1.5 and 2.
  double shift = 0.0;
  while (xs[0] + shift == 0.0 || xs[1] + shift == 0.0) shift += 1.0;
  double m[3][4];
  for (int row = 0; row < 3; ++row) {
    const double x = xs[row] + shift;
    m[row][0] = x * x;
    m[row][1] = x;
    m[row][2] = 1.0;
    m[row][3] = ys[row];
  }
  // Gauss-Jordan without pivoting: the shift keeps the pivots off zero.
  for (int pivot = 0; pivot < 3; ++pivot) {
    const double divisor = m[pivot][pivot];
    for (int column = pivot; column < 4; ++column) m[pivot][column] /= divisor;
    for (int row = 0; row < 3; ++row) {
      if (row == pivot) continue;
      const double factor = m[row][pivot];
      for (int column = pivot; column < 4; ++column) m[row][column] -= factor * m[pivot][column];
    }
  }
  // Height 1 gives a = -4, b = 12, c = -8 and shift 1; at u = 0.5, x is 1.5 and y = -9 + 18 - 8 =
  // 1.
  return {m[0][3], m[1][3], m[2][3], shift};
}

double clamp_time_scale(double k) {
  constexpr double kSmallestStep = 2.220446049250313e-16;
  // Without this test NaN would fail the comparison below and turn into the smallest step.
  if (std::isnan(k)) return k;
  return k > kSmallestStep ? k : kSmallestStep;
}

float stepback_facing(std::int32_t direction) {
  const battle::grid_point_t step = battle::dir_step(static_cast<std::uint32_t>(direction));
  // atan2(0, 0) returns 0, which would pass for a real facing.
  if (step.x == 0 && step.z == 0) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::atan2(static_cast<double>(step.z), static_cast<double>(step.x))) + 1.5707964f;
}

}  // namespace velkor::Interface
