/*
 * Checks lerps that finish at a fraction of the duration, first along their course and past its
 * end, then where that fraction leaves no time to divide by.
 */
#include <gtest/gtest.h>

#include "effect/motion.h"
#include "vlib/math/ease_functions.h"

namespace {

using namespace efEffect;

TEST(MotionLerpUntil, ReachesTheEndAtItsFractionOfTheLifeAndHolds) {
  const float start[2] = {1.0f, 10.0f};
  const float end[2] = {3.0f, 30.0f};
  const float fraction[1] = {0.6f};
  // The span is 0.6 x 2 = 1.2, so elapsed 0.6 is halfway: 1 + (3 - 1) x 0.5 = 2. The last row lies
  // beyond the duration itself.
  const struct {
    double elapsed;
    float x;
  } rows[] = {{0.0, 1.0f}, {0.6, 2.0f}, {1.2, 3.0f}, {1.9, 3.0f}, {5.0, 3.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.elapsed);
    float one = 0.0f;
    EXPECT_TRUE(MotionLerp1Until(&one, start, row.elapsed, 2.0, EaseLinear, end, fraction));
    EXPECT_NEAR(one, row.x, 1e-5f);
    float two[2] = {};
    EXPECT_TRUE(MotionLerp2Until(two, start, row.elapsed, 2.0, EaseLinear, end, fraction));
    EXPECT_NEAR(two[0], row.x, 1e-5f);
    EXPECT_NEAR(two[1], 10.0f * row.x, 1e-4f);
  }
}

TEST(MotionLerpUntil, NoSpanToGrowOverGivesTheEndValueNotNaN) {
  const float start[1] = {1.0f};
  const float end[1] = {4.0f};
  const struct {
    float fraction;
    double duration;
  } rows[] = {{0.0f, 2.0}, {-1.0f, 2.0}, {0.5f, 0.0}};
  // Elapsed is zero too, so a plain division would be 0 / 0 in the zero rows.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fraction);
    const float q[1] = {row.fraction};
    float out = 0.0f;
    MotionLerp1Until(&out, start, 0.0, row.duration, EaseSqrt, end, q);
    EXPECT_EQ(out, 4.0f);
  }
}

}  // namespace
