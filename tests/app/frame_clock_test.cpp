#include "app/frame/frame_clock.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "platform/clock/clock.h"

namespace {

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(FrameTimeConstants, AreTheExactDoubles) {
  EXPECT_EQ(Bits(kMinFrameTime), 0x3F508CABB37565E2ull);
  EXPECT_EQ(Bits(kMaxFrameTime), 0x3FB1111111111111ull);
  EXPECT_EQ(Bits(kSingleStepTime), 0x3FA1111111111111ull);
  EXPECT_EQ(Bits(DBL_MIN), 0x0010000000000000ull);
}

// A clock the test moves by hand: 1 GHz counter, sleeps advance it by the time asked.
class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.set_frequency(1000000000);
    source.set_counter(5000000000);
    lastFrameTime = 0.0;
    paused = 0;
    singleStep = 0;
    windowActive = 1;
    dialogBoxMode = 0;
    clock.read();  // the clock starts here
    source.advance(10.0);
  }
  void TearDown() override {
    lastFrameTime = 0.0;
    paused = 0;
    singleStep = 0;
    windowActive = 1;
    dialogBoxMode = 0;
  }

  // One frame as the pump or a repaint runs it: measure, then the rules after the device check.
  double Frame(bool withInput) { return AdjustFrameTime(MeasureFrameTime(clock).dt, withInput); }

  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped{&source};
  platform::clock::ElapsedClock clock;
};

TEST_F(FrameClockTest, FirstFrameAdvancesByTheOneMillisecondSleepNotByZero) {
  const double dt = Frame(true);
  EXPECT_EQ(source.sleep_count(), 1);
  EXPECT_EQ(dt, kMinFrameTime);  // the 1 ms slept, raised to the minimum step
  EXPECT_DOUBLE_EQ(lastFrameTime, 10.001);
}

TEST_F(FrameClockTest, LongStallIsCutToOneFifteenthOfASecond) {
  Frame(true);
  source.advance(0.2);
  EXPECT_EQ(Frame(true), kMaxFrameTime);
  EXPECT_EQ(source.sleep_count(), 1);
}

TEST_F(FrameClockTest, ShortFrameSleepsAndCountsTheSleep) {
  Frame(true);
  source.advance(0.0005);
  const double dt = Frame(true);
  EXPECT_EQ(source.sleep_count(), 2);
  EXPECT_GE(dt, kMinFrameTime);
  EXPECT_NEAR(dt, 0.0015, 1e-9);
}

TEST_F(FrameClockTest, SleepThatReturnsAtOnceStillGivesTheMinimumStep) {
  Frame(true);
  source.set_sleep_advance(0.0002);  // a sleep that returns early
  source.advance(0.0005);
  EXPECT_EQ(Frame(true), kMinFrameTime);
}

TEST_F(FrameClockTest, OrdinaryFrameKeepsItsMeasuredTime) {
  Frame(true);
  source.advance(0.016);
  EXPECT_NEAR(Frame(true), 0.016, 1e-9);
  EXPECT_EQ(source.sleep_count(), 1);
}

TEST_F(FrameClockTest, InactivePumpFrameRunsWithTheSmallestNormalDouble) {
  Frame(true);
  windowActive = 0;
  source.advance(0.5);
  EXPECT_EQ(Frame(true), DBL_MIN);
  // The inactive time was not counted: back to active, the next frame is short again.
  windowActive = 1;
  source.advance(0.016);
  EXPECT_NEAR(Frame(true), 0.016, 1e-9);
}

TEST_F(FrameClockTest, RepaintAndPauseAndDialogRunWithZeroTime) {
  Frame(true);
  source.advance(0.016);
  EXPECT_EQ(Frame(false), 0.0);

  paused = 1;
  source.advance(0.5);
  EXPECT_EQ(Frame(true), 0.0);
  paused = 0;

  dialogBoxMode = 1;
  source.advance(0.016);
  EXPECT_EQ(Frame(true), 0.0);
  dialogBoxMode = 0;

  // Paused time was not counted.
  source.advance(0.02);
  EXPECT_NEAR(Frame(true), 0.02, 1e-9);
}

TEST_F(FrameClockTest, SingleStepWhilePausedAdvancesOneThirtiethAndStaysPaused) {
  Frame(true);
  paused = 1;
  singleStep = 1;
  source.advance(3.0);
  EXPECT_EQ(Frame(true), kSingleStepTime);
  EXPECT_EQ(paused, 1);
  singleStep = 0;  // the frame's end clears it
  source.advance(0.1);
  EXPECT_EQ(Frame(true), 0.0);
}

TEST(ElapsedClock, NeverRunsBackwardsAndFallsBackToTheMillisecondTimer) {
  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped(&source);
  {
    platform::clock::ElapsedClock clock;
    EXPECT_EQ(clock.read(), 0.0);
    source.advance(1.5);
    EXPECT_DOUBLE_EQ(clock.read(), 1.5);
    source.set_counter(source.counter() - 1000000000);  // a counter that jumps back
    EXPECT_DOUBLE_EQ(clock.read(), 1.5);
  }
  {
    source.set_frequency(0);  // no performance counter
    source.set_milliseconds(0xFFFFFF00u);
    platform::clock::ElapsedClock clock;
    EXPECT_EQ(clock.read(), 0.0);
    source.set_milliseconds(0x00000100u);  // the timer wrapped
    EXPECT_DOUBLE_EQ(clock.read(), 0.512);
  }
}

}  // namespace
