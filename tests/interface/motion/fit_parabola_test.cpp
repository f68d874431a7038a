/*
 * Checks the fit of a parabola through three points, whose curve is a*u*u + b*u + c with u = x +
 * s. The fit picks the shift s first, so that neither of the first two x values lies on zero, and
 * then finds the coefficients in the shifted coordinate. The first test fixes the coefficients of
 * a symmetric arc, and the second tries the shift rule and then checks that the curve still meets
 * its points at their unshifted x.
 */
#include "interface/motion/fit_parabola.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velkor::Interface::basic_parabola3_t;
using velkor::Interface::fit_parabola;
using parabola3_t = velkor::Interface::basic_parabola3_t<float>;

// For the points (0, 0), (0.5, h) and (1, 0) the shift of 1 moves x to 1, 1.5 and 2, and the
// coefficients become -4h, 12h and -8h. With h = 2 the peak is -8 * 2.25 + 24 * 1.5 - 16 = 2.
TEST(FitParabolaTest, ArcThroughHalfwayPeakShiftsOnceAndPeaksAtHalf) {
  const basic_parabola3_t<double> toss = fit_parabola<double>(0.0, 0.0, 0.5, 2.0, 1.0, 0.0);
  EXPECT_EQ(toss.s, 1.0);
  EXPECT_DOUBLE_EQ(toss.a, -8.0);
  EXPECT_DOUBLE_EQ(toss.b, 24.0);
  EXPECT_DOUBLE_EQ(toss.c, -16.0);
  for (const float h : {1.0f, 3.0f, 60.0f, -2.5f}) {
    const parabola3_t arc = fit_parabola<float>(0.0f, 0.0f, 0.5f, h, 1.0f, 0.0f);
    EXPECT_EQ(arc.s, 1.0f) << h;
    EXPECT_FLOAT_EQ(arc.a, -4.0f * h) << h;
    EXPECT_FLOAT_EQ(arc.b, 12.0f * h) << h;
    EXPECT_FLOAT_EQ(arc.c, -8.0f * h) << h;
    // The terms cancel to zero from sizes of several times h, so the rounding left over grows with
    // h and the tolerance has to grow with it.
    EXPECT_NEAR(arc.at(0.0f), 0.0f, 1e-5f * std::abs(h)) << h;
    EXPECT_FLOAT_EQ(arc.at(0.5f), h) << h;
    EXPECT_NEAR(arc.at(1.0f), 0.0f, 1e-5f * std::abs(h)) << h;
  }
}

// A shift can create a new zero, so both points have to be looked at again after it. With x values
// 0 and -1, the first shift gives 1 and 0 and the second gives 2 and 1, which ends at s = 2.
TEST(FitParabolaTest, ShiftSkipsEveryZeroOfTheFirstTwoPoints) {
  struct shift_case_t {
    float x0, x1, expected_shift;
  };
  const shift_case_t cases[] = {
      {1.0f, 2.0f, 0.0f},    // nothing zero
      {0.0f, 2.0f, 1.0f},    // first point at zero
      {2.0f, 0.0f, 1.0f},    // second point at zero
      {0.0f, -1.0f, 2.0f},   // the first shift puts the second point on zero
      {-1.0f, 0.0f, 2.0f},   // the second point first, then the first
  };
  for (const auto& c : cases) {
    const parabola3_t arc = fit_parabola<float>(c.x0, 1.0f, c.x1, 4.0f, 5.0f, 2.0f);
    EXPECT_EQ(arc.s, c.expected_shift) << c.x0 << " " << c.x1;
    EXPECT_NEAR(arc.at(c.x0), 1.0f, 1e-4f) << c.x0 << " " << c.x1;
    EXPECT_NEAR(arc.at(c.x1), 4.0f, 1e-4f) << c.x0 << " " << c.x1;
    EXPECT_NEAR(arc.at(5.0f), 2.0f, 1e-4f) << c.x0 << " " << c.x1;
  }
}

}  // namespace
