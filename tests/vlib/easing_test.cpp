/*
 * Pins down the numbered curves of EaseCurve and the way an EnvelopeCall hands its stored settings
 * to its envelope function. The curve tests cover the end points, values outside 0 to 1, exact
 * mid-curve results, the switch points of a piecewise curve and inputs that have no real result.
 * Where results are compared with EXPECT_EQ, even a reordering of the arithmetic can fail a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vlib/math/easing.h"

TEST(EaseCurve, EveryCurveRunsFromZeroToOne) {
  for (unsigned curve = 1; curve <= 30; ++curve) {
    // Curves 17 and 18 miss 0 or 1 by far more than the 1e-12 tolerance, so their ends are checked
    // exactly below.
    if (curve == 17 || curve == 18) continue;
    EXPECT_NEAR(EaseCurve(curve, 0.0), 0.0, 1e-12) << "curve " << curve;
    EXPECT_NEAR(EaseCurve(curve, 1.0), 1.0, 1e-12) << "curve " << curve;
  }
  // The exponential curves stop short of their ends.
  EXPECT_EQ(EaseCurve(17, 0.0), 0.0);
  EXPECT_EQ(EaseCurve(17, 1.0), 1.0 - 1.0 / 256.0);
  EXPECT_EQ(EaseCurve(18, 0.0), 1.0 / 2048.0);
  EXPECT_EQ(EaseCurve(18, 1.0), 1.0 - 1.0 / 2048.0);
}

TEST(EaseCurve, LinearConstantAndUnknownCurves) {
  // The inputs include values outside 0 to 1 to show that nothing is clamped: the linear curve
  // returns -0.5 and 2.5 unchanged, while curve 31 stays at 1.
  for (double t : {-0.5, 0.0, 0.3, 1.0, 2.5}) {
    EXPECT_EQ(EaseCurve(0, t), t);
    EXPECT_EQ(EaseCurve(31, t), 1.0);
    EXPECT_EQ(EaseCurve(32, t), t);
    EXPECT_EQ(EaseCurve(40, t), t);
  }
}

TEST(EaseCurve, PolynomialCurvesAreBitExact) {
  // Worked out with the same double operations, in the same order, by an independent script.
  struct Case {
    unsigned curve;
    double t;
    double expected;
  };
  // For t = 0.3, curve 4 is 0.3 * 0.3 = 0.09, curve 5 is 1 - 0.7 * 0.7 = 0.51 and curve 6 is 2 *
  // 0.09 = 0.18. In its second half curve 6 mirrors this: at 0.8 it gives 1 - 2 * 0.2 * 0.2 =
  // 0.92.
  const Case cases[] = {
      {4, 0.3, 0.09},          {5, 0.3, 0.51},          {6, 0.3, 0.18},
      {7, 0.3, 0.027},         {8, 0.3, 0.657},         {9, 0.3, 0.108},
      {10, 0.3, 0.0081},       {11, 0.3, 0.7599},       {12, 0.3, 0.0648},
      {13, 0.3, 0.00243},      {14, 0.3, 0.8319300000000001}, {15, 0.3, 0.03888},
      {22, 0.3, -0.08019954000000001}, {23, 0.3, 0.9071322600000002}, {24, 0.3, -0.07199999999999998},
      {19, 0.3, 0.16333997346592444},  {20, 0.3, 0.5477225575051661}, {21, 0.3, 0.714142842854285},
      // second halves of the in-out curves
      {6, 0.8, 0.92},          {9, 0.8, 0.968},         {12, 0.8, 0.9872},
      {15, 0.8, 0.99488},      {24, 0.8, 1.088},
      {16, 0.5, 15.0 / 255.0},
  };
  for (const Case& c : cases) EXPECT_EQ(EaseCurve(c.curve, c.t), c.expected) << "curve " << c.curve << " t " << c.t;
}

TEST(EaseCurve, BackCurvesOvershootAtTheMidpoint) {
  // The dip below 0 and the rise above 1 have the same size, 0.0876975, because curve 23 mirrors
  // curve 22.
  EXPECT_NEAR(EaseCurve(22, 0.5), -0.0876975, 1e-15);
  EXPECT_NEAR(EaseCurve(23, 0.5), 1.0876975, 1e-15);
  EXPECT_DOUBLE_EQ(EaseCurve(1, 0.5), std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(EaseCurve(3, 0.5), 0.5);
  EXPECT_EQ(EaseCurve(6, 0.5), 0.5);
  EXPECT_EQ(EaseCurve(24, 0.5), 0.5);
}

// An input equal to a switch point belongs to the later piece. The pieces differ there by roughly
// 0.008, far more than the tolerance, so a comparison changed to include the boundary would be
// noticed.
TEST(EaseCurve, PiecewiseBoundariesAreStrict) {
  // At t = 0.45 the middle piece applies (the first piece would give about 0.0513).
  EXPECT_NEAR(EaseCurve(27, 0.45), 0.05916106078064498, 1e-14);
  // At t = 0.55 the last piece applies (the middle piece would give about 0.9408).
  EXPECT_NEAR(EaseCurve(27, 0.55), 0.9486816737435524, 1e-14);
}

// Each input makes the radicand negative: 1 - 2 = -1 for curve 19, -1 itself for curve 20, and 1 -
// (3 - 1)^2 = -3 for curve 21.
TEST(EaseCurve, SquareRootsOfNegativeNumbersGiveNaN) {
  EXPECT_TRUE(std::isnan(EaseCurve(19, 2.0)));
  EXPECT_TRUE(std::isnan(EaseCurve(20, -1.0)));
  EXPECT_TRUE(std::isnan(EaseCurve(21, 3.0)));
}

TEST(EnvelopeCall, PassesShapingFunctionAndParameterAddresses) {
  // Static storage lets the lambda below name this pointer without capturing it.
  static EnvelopeCall* call_seen;
  EnvelopeCall call;
  call.shaping = EaseCurve;
  call.parameter1 = 0.25f;
  call.parameter2 = 0.75f;
  call.envelope = [](float* output, const float* input, float elapsed, float duration,
                     EnvelopeCall::ShapingFunction shaping, float* p1, float* p2) {
    EXPECT_EQ(p1, &call_seen->parameter1);
    EXPECT_EQ(p2, &call_seen->parameter2);
    *output = *input * static_cast<float>(shaping(4, elapsed / duration)) + *p1 + *p2;
  };
  call_seen = &call;
  float output = 0.0f;
  const float input = 2.0f;
  call(&output, &input, 1.0f, 2.0f);
  // The elapsed share is 1 / 2, which curve 4 squares to 0.25. Multiplied by the input 2 that is
  // 0.5, and the two parameters add 0.25 + 0.75.
  EXPECT_EQ(output, 2.0f * 0.25f + 1.0f);
}
