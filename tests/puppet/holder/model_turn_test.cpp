// The model holder's turn towards its facing: exponential at its turn rate, snapped within a
// tenth of a degree, the short way round. Turning needs no model.
#include <gtest/gtest.h>

#include <cmath>

#include "puppet/holder/model_holder.h"

namespace {

using velkor::puppet::model_t;

// One frame at 60 updates a second. At a turn rate of 10 it closes 10/60, a sixth of the remaining
// angle.
constexpr double kStep = 1.0 / 60.0;
constexpr float kQuarter = 1.5707964f;

float degrees(float value) { return value * 0.017453292f; }

}  // namespace

// The first update takes the facing whole instead of turning towards it, which is why the tests
// below spend one update before they set the angle they want to watch.
TEST(ModelTurn, ReportsZeroUntilTheFirstUpdateThenTheFacingExactly) {
  model_t holder(nullptr, 0, true);
  holder.facing_angle = 2.5f;
  EXPECT_EQ(holder.direction(), 0.0f);
  holder.update(kStep);
  EXPECT_EQ(holder.direction(), 2.5f);
}

TEST(ModelTurn, TurnRateFollowsTheTurnFlag) {
  EXPECT_EQ(model_t(nullptr, 0, true).turn_rate(), 10.0f);
  EXPECT_EQ(model_t(nullptr, 0, false).turn_rate(), 5.0f);
}

// Each step leaves 5/6 of the angle. Of 90 degrees, about 0.106 is left after 37 steps, still
// outside the tenth of a degree, and about 0.088 after 38, so the 38th step snaps.
TEST(ModelTurn, QuarterTurnClosesASixthPerStepAndSnapsAtStep38) {
  model_t holder(nullptr, 0, true);
  holder.update(kStep);
  holder.facing_angle = kQuarter;
  holder.update(kStep);
  // Compared exactly, so the order of the float factors matters; regrouping them can change the
  // last bit.
  EXPECT_EQ(holder.direction(), static_cast<float>(kStep) * kQuarter * 10.0f);
  // The update above was the first step of the turn.
  int steps = 1;
  while (holder.direction() != kQuarter && steps < 100) {
    const float before = holder.direction();
    holder.update(kStep);
    ++steps;
    if (holder.direction() != kQuarter) {
      EXPECT_NEAR(kQuarter - holder.direction(), (kQuarter - before) * 5.0f / 6.0f, 1e-6f) << steps;
    }
  }
  EXPECT_EQ(steps, 38);
  EXPECT_EQ(holder.turned_angle(), kQuarter);
}

// The short way is 20 degrees forwards. The direction climbs from 350 towards 370 degrees without
// being wrapped, and reads 10 only once it snaps.
TEST(ModelTurn, TurnFrom350To10DegreesGoesThroughZero) {
  model_t holder(nullptr, 0, true);
  holder.facing_angle = degrees(350.0f);
  holder.update(kStep);
  holder.facing_angle = degrees(10.0f);
  float previous = holder.direction();
  for (int step = 0; step < 100 && holder.direction() != degrees(10.0f); ++step) {
    holder.update(kStep);
    // The snap drops the value from near 370 degrees to 10, so it has to leave the loop before the
    // comparison with the previous direction.
    if (holder.direction() == degrees(10.0f)) break;
    EXPECT_GT(holder.direction(), previous);  // onwards past 360 degrees, never back
    previous = holder.direction();
  }
  EXPECT_EQ(holder.direction(), degrees(10.0f));
}

TEST(ModelTurn, SnapDirectionTakesTheNextFacingAtOnceAndNotANumberIsIgnored) {
  model_t holder(nullptr, 0, true);
  // Uses up the first update, which would take any facing at once and hide what snap_direction
  // does.
  holder.update(kStep);
  holder.facing_angle = 3.0f;
  holder.snap_direction();
  holder.update(kStep);
  EXPECT_EQ(holder.direction(), 3.0f);
  holder.facing_angle = std::nanf("");
  holder.update(kStep);
  EXPECT_EQ(holder.direction(), 3.0f);
}
