// Held keys fire at once, after the repeat delay, then every repeat interval.
#include "lua/key_repeat_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Steps a gate at 60 frames a second and collects the frames on which it returns the held code; a
// return of 0 means nothing fired. The gate remembers the key between calls, so each test starts
// with its own. The last test covers the nested update counter, which a guard raises and must
// lower exactly once.
std::vector<int> FiringFrames(KeyRepeatGate& gate, int frames, uint16_t code, double delay, double interval) {
  std::vector<int> fired;
  for (int frame = 0; frame < frames; ++frame) {
    if (gate.Update(1.0 / 60, code, delay, interval) == code) fired.push_back(frame);
  }
  return fired;
}

TEST(KeyRepeatGate, FiresAtOnceThenAfterTheDelayThenEveryInterval) {
  KeyRepeatGate gate;
  // Half a second is 30 frames and a tenth is 6; one frame of slack allows for rounding in the
  // summed steps.
  const std::vector<int> fired = FiringFrames(gate, 50, 13, 0.5, 0.1);
  ASSERT_GE(fired.size(), 4u);
  EXPECT_EQ(fired[0], 0);
  EXPECT_NEAR(fired[1], 30, 1);
  EXPECT_NEAR(fired[2] - fired[1], 6, 1);
  EXPECT_NEAR(fired[3] - fired[2], 6, 1);
}

TEST(KeyRepeatGate, ReleaseOrANewCodeFiresAtOnce) {
  KeyRepeatGate gate;
  EXPECT_EQ(gate.Update(1.0 / 60, 13, 0.5, 0.1), 13);
  EXPECT_EQ(gate.Update(1.0 / 60, 13, 0.5, 0.1), 0);
  EXPECT_EQ(gate.Update(1.0 / 60, 0, 0.5, 0.1), 0);
  EXPECT_EQ(gate.Update(1.0 / 60, 13, 0.5, 0.1), 13);
  EXPECT_EQ(gate.Update(1.0 / 60, 27, 0.5, 0.1), 27);
}

TEST(KeyRepeatGate, ZeroIntervalFiresTwiceRunningWithTheDelayBetween) {
  KeyRepeatGate gate;
  // A delay of 0.25 is 15 frames, so firing falls near 0, 15, 16, 31 and 32, within the 40 run.
  const std::vector<int> fired = FiringFrames(gate, 40, 5, 0.25, 0.0);
  ASSERT_GE(fired.size(), 5u);
  EXPECT_EQ(fired[0], 0);
  EXPECT_NEAR(fired[1], 15, 1);
  EXPECT_EQ(fired[2], fired[1] + 1);
  EXPECT_NEAR(fired[3] - fired[2], 15, 1);
  EXPECT_EQ(fired[4], fired[3] + 1);
}

TEST(NestedUpdateGuard, HoldsOneCountUntilReleased) {
  const int before = NestedUpdateCount;
  {
    NestedUpdateGuard guard;
    EXPECT_EQ(NestedUpdateCount, before + 1);
    // After an early release the destructor must not lower the count again.
    guard.release();
    EXPECT_EQ(NestedUpdateCount, before);
  }
  EXPECT_EQ(NestedUpdateCount, before);
  try {
    NestedUpdateGuard guard;
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(NestedUpdateCount, before);
}

}  // namespace
