// The HUD's rolling number: first sets, immediate sets, the eased step and its snap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "interface/hud/eased_int.h"

namespace {

using velkor::Interface::eased_int_t;

// Tests the rolling number by itself, without a core or a cockpit. A set chooses the target, and
// each step moves the shown value towards it by the elapsed time. Both return whether the readout
// has to be redrawn, and moving tells whether a later step still has work to do.
constexpr double kFrame = 1.0 / 60.0;

TEST(EasedInt, NeverSetHoldsNoValue) {
  const eased_int_t value;
  EXPECT_EQ(value.target, std::numeric_limits<std::int32_t>::min());
  // NaN never compares equal, not even to itself, so the unset state has to be tested with isnan.
  EXPECT_TRUE(std::isnan(value.shown));
  EXPECT_FALSE(value.moving);
}

TEST(EasedInt, SetsAndStepsReportWhatTheReadoutMustRedraw) {
  struct Case {
    const char* what;
    bool counting;       // 40 then 90 set first, so the value counts from 40
    int target;
    bool immediate;
    bool set_result;
    double shown_after_set;
    bool moving_after_set;
  };
  const Case cases[] = {
      {"a first set shows at once", false, 7, false, true, 7.0, false},
      {"a first immediate set shows at once", false, 7, true, true, 7.0, false},
      {"an immediate set on a counting value", true, 10, true, true, 10.0, true},
      {"a plain set keeps counting", true, 10, false, false, 40.0, true},
      {"a plain set to where it stands stops", true, 40, false, false, 40.0, false},
  };
  for (const Case& c : cases) {
    eased_int_t value;
    // The first set shows 40 at once and the second starts a count towards 90, so each counting
    // case begins with 40 shown. That is why a plain set to 40 stops the count.
    if (c.counting) {
      value.set(40, false);
      value.set(90, false);
    }
    EXPECT_EQ(value.set(c.target, c.immediate), c.set_result) << c.what;
    EXPECT_EQ(value.target, c.target) << c.what;
    EXPECT_EQ(value.shown, c.shown_after_set) << c.what;
    EXPECT_EQ(value.moving, c.moving_after_set) << c.what;
  }
}

TEST(EasedInt, AnImmediateSetReportsItsSnapOnTheNextStep) {
  eased_int_t value;
  value.set(40, false);
  value.set(90, false);
  value.set(10, true);
  // The immediate set changed the shown value but left moving on. This step reports the change
  // although no time passed, and it clears the flag, so the following one has nothing to report.
  EXPECT_TRUE(value.step(0.0));
  EXPECT_EQ(value.shown, 10.0);
  EXPECT_FALSE(value.moving);
  EXPECT_FALSE(value.step(kFrame));
}

TEST(EasedInt, CountingFromZeroToAHundredAtSixtyFramesASecond) {
  eased_int_t value;
  value.set(0, false);
  value.set(100, false);
  EXPECT_TRUE(value.step(kFrame));
  // The step is the remaining distance to the power 0.75, times the elapsed time, times 15: 31.62
  // / 60 * 15 is about 7.9057.
  EXPECT_EQ(value.shown, std::pow(100.0, 0.75) * kFrame * 15.0);
  EXPECT_NEAR(value.shown, 7.9057, 1e-4);
  int frames = 1;
  double previous = value.shown;
  // The frame cap keeps a value that never settles from hanging the test.
  while (value.moving && frames < 1000) {
    value.step(kFrame);
    ++frames;
    EXPECT_LE(value.shown, 100.0) << "frame " << frames;
    EXPECT_GE(value.shown, previous) << "frame " << frames;
    previous = value.shown;
  }
  EXPECT_EQ(value.shown, 100.0);
  EXPECT_LT(frames, 1000);
}

TEST(EasedInt, TheLastUnitSnapsEvenWithoutAVisibleChange) {
  // Both starts lie within one unit of 5, one above and one below. With no time elapsed the easing
  // adds nothing, so the arrival comes from the snap alone.
  for (const double from : {5.5, 4.25}) {
    eased_int_t value;
    value.set(0, false);
    value.set(5, false);
    value.shown = from;
    EXPECT_TRUE(value.step(0.0)) << from;
    EXPECT_EQ(value.shown, 5.0) << from;
    EXPECT_FALSE(value.moving) << from;
  }
}

TEST(EasedInt, ALongStepDownwardsStopsAtTheTarget) {
  eased_int_t value;
  value.set(90, false);
  value.set(-20, false);
  // The distance of 110 over 10 seconds would give a step of about 5095, so the value has to be
  // stopped at -20. Moving stays on for one more step, which reports the arrival.
  EXPECT_TRUE(value.step(10.0));
  EXPECT_EQ(value.shown, -20.0);
  EXPECT_TRUE(value.step(kFrame)) << "the next step reports the arrival";
  EXPECT_FALSE(value.moving);
  EXPECT_FALSE(value.step(kFrame));
}

}  // namespace
