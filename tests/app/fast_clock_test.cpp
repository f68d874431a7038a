#include "tests/app/fast_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "platform/clock/clock.h"

namespace {

using real_startup::FastClock;

// A reading of the fast clock with the real counter read just before and just after it.
struct reading_t {
  uint64_t realBefore;
  uint64_t fast;
  uint64_t realAfter;
};

reading_t Read(FastClock& clock) {
  platform::clock::Source& real = platform::clock::SystemSource();
  reading_t reading{};
  reading.realBefore = real.counter();
  reading.fast = clock.counter();
  reading.realAfter = real.counter();
  return reading;
}

// How far the fast clock went between two readings lies within `timesAsFast` times the real
// time that could have passed between them.
void ExpectPace(const reading_t& from, const reading_t& to, uint64_t timesAsFast) {
  ASSERT_GE(to.fast, from.fast);
  EXPECT_GE(to.fast - from.fast, (to.realBefore - from.realAfter) * timesAsFast);
  EXPECT_LE(to.fast - from.fast, (to.realAfter - from.realBefore) * timesAsFast);
}

TEST(FastClock, RunsAtEachPaceItIsGivenWithoutJumpingAtTheChange) {
  FastClock clock(8);
  const reading_t start = Read(clock);
  usleep(2000);
  const reading_t fast = Read(clock);
  ExpectPace(start, fast, 8);

  clock.runFrom(1);
  const reading_t changed = Read(clock);
  usleep(2000);
  const reading_t real = Read(clock);
  ExpectPace(changed, real, 1);
  // Across the change the clock goes on from where it stood: no more than eight times the real
  // time between the readings, and not backwards.
  ASSERT_GE(changed.fast, fast.fast);
  EXPECT_LE(changed.fast - fast.fast, (changed.realAfter - fast.realBefore) * 8);

  clock.runFrom(4);
  const reading_t quick = Read(clock);
  usleep(2000);
  ExpectPace(quick, Read(clock), 4);
}

TEST(FastClock, MillisecondsAndSleepsFollowThePace) {
  FastClock clock(4);
  platform::clock::Source& real = platform::clock::SystemSource();
  // The clock's readings lie within the real ones around them.
  const uint32_t realStart = real.milliseconds();
  const uint32_t start = clock.milliseconds();
  // A sleep of 800 of the clock's milliseconds lasts about 200 real ones.
  clock.sleep(800);
  const uint32_t slept = clock.milliseconds() - start;
  const uint32_t realSlept = real.milliseconds() - realStart;
  EXPECT_GE(slept, 800u);
  EXPECT_LE(slept, (realSlept + 1) * 4);
  EXPECT_LT(realSlept, 800u);

  clock.runFrom(1);
  const uint32_t realChanged = real.milliseconds();
  const uint32_t changed = clock.milliseconds();
  EXPECT_GE(changed, start + slept);
  clock.sleep(20);
  const uint32_t after = clock.milliseconds() - changed;
  EXPECT_GE(after, 20u);
  EXPECT_LE(after, real.milliseconds() - realChanged + 1);
}

}  // namespace
