// Where motions start: passes folded out of a start time, the start of a looping motion, and the
// random start in the first three quarters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "puppet/holder/motion_start.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargest = std::numeric_limits<double>::max();

}  // namespace

// A start of 2.5 in a motion of length 1 with 5 passes uses up two of them: 0.5 and 3 are left. A
// start too large to fold lands on the end with no pass left, a negative count becomes 0, a zero
// length gives start 0 and keeps the passes, and with no passes to take from, a start of 5 stays
// as it is.
TEST(MotionStart, NormalizeFoldsWholePassesOutOfTheStart) {
  const struct {
    double start;
    int passes;
    double length;
    double folded;
    int left;
  } cases[] = {
      {2.5, 2, 1.0, 0.5, 0},  {0.25, 3, 1.0, 0.25, 3}, {2.5, 5, 1.0, 0.5, 3},
      {1.0, 1, 1.0, 0.0, 0},  {kInfinity, 4, 2.0, 2.0, 0}, {kLargest, 4, 2.0, 2.0, 0},
      {0.5, -3, 1.0, 0.5, 0}, {3.0, 2, 0.0, 0.0, 2},   {3.0, -1, kInfinity, 0.0, 0},
      {5.0, 0, 1.0, 5.0, 0},
  };
  for (const auto& c : cases) {
    // Copies, because normalize_start changes both arguments in place and the failure messages
    // need the original values.
    double start = c.start;
    std::int32_t passes = c.passes;
    velkor::puppet::normalize_start(start, passes, c.length);
    EXPECT_DOUBLE_EQ(start, c.folded) << c.start << " " << c.passes << " " << c.length;
    EXPECT_EQ(passes, c.left) << c.start << " " << c.passes << " " << c.length;
  }
}

// 2.5 in a loop of 2 is 0.5. An infinite or huge start means the end of the loop, while a zero or
// infinite length and a start that is not a number all give 0.
TEST(MotionStart, LoopStartIsThePlaceInTheLoopOrTheEnd) {
  const struct {
    double start;
    double length;
    double expected;
  } cases[] = {
      {2.5, 2.0, 0.5},       {kInfinity, 2.0, 2.0}, {kLargest, 2.0, 2.0},
      {1.0, 0.0, 0.0},       {1.0, kInfinity, 0.0}, {std::nan(""), 2.0, 0.0},
      {0.75, 1.0, 0.75},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(velkor::puppet::loop_start(c.start, c.length), c.expected) << c.start << " " << c.length;
  }
}

TEST(MotionStart, RandomStartStaysInTheFirstThreeQuartersAndRepeatsForASeed) {
  EXPECT_EQ(velkor::puppet::random_start_offset(false, 2.0), 0.0);
  EXPECT_EQ(velkor::puppet::random_start_offset(true, 0.0), 0.0);
  EXPECT_EQ(velkor::puppet::random_start_offset(true, kInfinity), 0.0);
  velkor::puppet::seed_holder_random(88172645463325252ull);
  double first[8];
  for (double& value : first) {
    value = velkor::puppet::random_start_offset(true, 2.0);
    EXPECT_GE(value, 0.0);
    // Three quarters of 2. The bound is inclusive because a 32-bit value near the top rounds up to
    // 4294967296 as a float, which makes the fraction exactly 1.
    EXPECT_LE(value, 1.5);
  }
  velkor::puppet::seed_holder_random(88172645463325252ull);
  for (double value : first) EXPECT_EQ(velkor::puppet::random_start_offset(true, 2.0), value);
  velkor::puppet::seed_holder_random(88172645463325252ull);
  // Works out the first value by hand: one xorshift step from the seed, whose low 32 bits are
  // scaled to a fraction. The seed must not be 0, as xorshift never leaves that state.
  std::uint64_t state = 88172645463325252ull;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  const float u = static_cast<float>(static_cast<std::uint32_t>(state)) / 4294967296.0f;
  // The factor 0.75 is applied in float and only then widened; doing it in double could miss the
  // exact match.
  EXPECT_EQ(velkor::puppet::random_start_offset(true, 2.0), static_cast<double>(0.75f * u) * 2.0);
}
