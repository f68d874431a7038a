/*
 * Checks how a LayerCommand turns its duration into state flags and how repeated Progress calls
 * turn time steps into a fraction from 0 to 1. Construction adds the size of the duration to the
 * global g_RequestedTimeTotal, and Progress obeys the skip entry of the global g_SystemFlags, so
 * the fixture resets both before each test. Progress depends on call order: the first call on a
 * timed command returns 0 whatever its step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "device/sprite/scenario_layer.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

namespace {

class LayerCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RequestedTimeTotal = 0.0;
    LinkLayerCommandsToSkipFlag();
    ResetSystemFlagsToStart();
  }
  void TearDown() override { ResetSystemFlagsToStart(); }
};

TEST_F(LayerCommandTest, NegativeDurationGivesStateOneAndCountsItsSize) {
  LayerCommand command(7, 0, -2.0, 1.5f, 2.5f);
  EXPECT_EQ(command.flags, 1);
  EXPECT_EQ(command.duration, 2.0);
  EXPECT_EQ(g_RequestedTimeTotal, 2.0);
  LayerCommand timed(7, 42, 0.5);
  EXPECT_EQ(timed.flags, 3);
  EXPECT_EQ(timed.value1, 42u);
  EXPECT_EQ(timed.value2, 0u);
  EXPECT_EQ(g_RequestedTimeTotal, 2.5);
  EXPECT_TRUE(command.text.empty());
}

TEST_F(LayerCommandTest, ZeroDurationOrSkippingIsAlwaysDone) {
  LayerCommand instant(1, 5, 0.0);
  // Without a duration even a negative step reports the end, unlike the timed command in the next
  // test.
  for (double dt : {-1.0, 0.0, 0.25}) EXPECT_EQ(instant.Progress(dt), 1.0f);
  LayerCommand timed(1, 5, 1.0);
  g_SystemFlags[kMsgSkipFlag] = 1;
  EXPECT_EQ(timed.Progress(0.0), 1.0f);
}

TEST_F(LayerCommandTest, LinearStepsStartTheClockFirst) {
  LayerCommand command(1, 5, 1.0);
  EXPECT_EQ(command.Progress(0.25), 0.0f);
  // The first step returned 0 but its time was counted: 0.25 + 0.25 of 1.0 gives 0.5 here. The
  // step of 0.5 then passes the end and is held at 1.
  EXPECT_EQ(command.Progress(0.25), 0.5f);
  EXPECT_EQ(command.Progress(0.25), 0.75f);
  EXPECT_EQ(command.Progress(0.5), 1.0f);
  EXPECT_EQ(command.Progress(-1.0), 0.0f);
  EXPECT_EQ(command.elapsed, 0.0);
}

TEST_F(LayerCommandTest, EasedProgressInSinglePrecision) {
  struct Case {
    int easing;
    float expected;
  };
  const Case cases[] = {{1, 1.0f / 3.0f}, {-1, 2.0f / 3.0f}};
  for (const Case& c : cases) {
    LayerCommand command(1, c.easing, 1.0, 0.0f, 0.0f);
    // Uses up the starting call without adding time, so the 0.5 below is exactly half way.
    command.Progress(0.0);
    const float e = c.easing < 0 ? 1.0f - c.easing : 1.0f / (c.easing + 1.0f);
    // For easing 1, e is 0.5: 0.5 / 0.75 - 1 is -1/3, divided by -0.5 is 2/3, and 1 minus that is
    // 1/3. For easing -1, e is 2 and the result is 2/3. The formula stays in float because the
    // result is compared for exact equality.
    const float exact = 1.0f - (e / ((e - 1.0f) * 0.5f + 1.0f) - 1.0f) / (e - 1.0f);
    const float got = command.Progress(0.5);
    EXPECT_EQ(got, exact) << c.easing;
    EXPECT_NEAR(got, c.expected, 1e-6f) << c.easing;
  }
}

TEST_F(LayerCommandTest, NonFiniteDurationBecomesZero) {
  LayerCommand command(1, 0, std::numeric_limits<double>::quiet_NaN(), 0.0f, 0.0f);
  EXPECT_EQ(command.duration, 0.0);
  EXPECT_EQ(command.flags, 1);
  // A NaN added to the total would stay in it for every later command, so the duration has to be
  // replaced before it is counted.
  EXPECT_EQ(g_RequestedTimeTotal, 0.0);
  EXPECT_EQ(command.Progress(0.1), 1.0f);
}

}  // namespace
