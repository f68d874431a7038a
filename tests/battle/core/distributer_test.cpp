/*
 * Tests a weighted random picker. Entries are filled in first, then prepare orders them and sets
 * the range, and pick draws from it; after a change to the entries prepare has to run again. The
 * heaviest entry goes last and counts one unit less, so the range ends at the sum of the weights
 * minus 1. Draws depend only on the seeds and the table, which makes recorded sequences
 * repeatable.
 */
#include "battle/core/distributer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture_file.h"

namespace {

using velkor::battle::distributer_t;
using velkor::battle::seed_block_t;
using race_distributer = velkor::battle::hitcheck_distributer_t<gameid::RACE_ID>;

constexpr seed_block_t kSeeds{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};

TEST(DistributerTest, ASingleEntryIsAlwaysDrawn) {
  for (double weight : {1.0, 0.5}) {
    race_distributer races(kSeeds);
    races.entries = {{weight, 5}};
    races.prepare();
    EXPECT_EQ(races.low, 0.0);
    // The range is empty for weight 1.0 and ends at -0.5 for weight 0.5, yet the single entry must
    // still come up.
    EXPECT_EQ(races.high, weight - 1.0);
    EXPECT_EQ(races.hit_chance, 0.1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(races.pick(), 5) << weight;
  }
}

TEST(DistributerTest, TheHeaviestEntryMovesLastAndLosesOneUnit) {
  race_distributer races(kSeeds);
  races.entries = {{10.0, 1}, {5.0, 2}};
  races.prepare();
  ASSERT_EQ(races.entries.size(), 2u);
  EXPECT_EQ(races.entries[0].value, 2);
  EXPECT_EQ(races.entries[1].value, 1);
  EXPECT_EQ(races.high, 14.0);
  // r < 5 draws B, 5 <= r < 14 draws A: over many draws A is chosen 9 in 14 times.
  int a = 0;
  for (int i = 0; i < 14000; ++i) a += races.pick() == 1;
  // The share's standard deviation over 14000 draws is about 0.004, so 0.02 leaves room for about
  // five of them.
  EXPECT_NEAR(a / 14000.0, 9.0 / 14.0, 0.02);
}

TEST(DistributerTest, EqualMaximaRotateAfterTheLastOfThem) {
  distributer_t<void> plain;
  plain.entries = {{4.0, 1}, {2.0, 2}};
  plain.prepare();
  EXPECT_EQ(plain.entries[1].value, 1);
  plain.entries = {{4.0, 1}, {4.0, 2}};
  plain.prepare();
  EXPECT_EQ(plain.entries[1].value, 2) << "the last of equal maxima ends the sequence";
}

TEST(DistributerTest, AnEmptiedTableKeepsItsRangeAndDrawsTheDefault) {
  race_distributer races(kSeeds);
  races.entries = {{3.0, 7}};
  races.prepare();
  // The range of the earlier table, 0 to 3 - 1 = 2, outlives the entries, so it cannot tell
  // whether the table is empty.
  races.entries.clear();
  races.prepare();
  EXPECT_EQ(races.low, 0.0);
  EXPECT_EQ(races.high, 2.0);
  EXPECT_EQ(races.hit_chance, 0.0);
  EXPECT_EQ(races.pick(), 0);
  EXPECT_EQ(races.pick(-3), -3);
  races.entries = {{0.0, 7}, {0.0, 8}};
  races.prepare();
  EXPECT_EQ(races.pick(9), 9) << "an all-zero table draws nothing";
}

TEST(DistributerTest, GeneratorsStartFromSeedWordOneRotated) {
  race_distributer races(kSeeds);
  // Seed word 1, 0x9ABCDEF0, rotated left by one bit is 0x3579BDE1, the upper half of this state.
  EXPECT_EQ(races.rng.state(), 0x3579BDE1CBBF7A44ull);
  EXPECT_EQ(races.hit_rng.state(), races.rng.state());
  race_distributer again(kSeeds);
  races.entries = again.entries = {{1.0, 1}, {2.0, 2}, {3.0, 3}, {4.0, 4}, {5.0, 5}};
  races.prepare();
  again.prepare();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(races.pick(), again.pick());
}

TEST(DistributerTest, ThousandPicksOfAFourEntryTableMatchTheRecordedSequence) {
  race_distributer races(kSeeds);
  races.entries = {{3.0, 101}, {12.0, 102}, {1.5, 103}, {7.0, 104}};
  races.prepare();
  const std::vector<int> order{races.entries[0].value, races.entries[1].value, races.entries[2].value,
                               races.entries[3].value};
  // The lighter entries stand in falling weight, 7, 3 and 1.5, with the 12 after them. The sum
  // 23.5 minus 1 gives the range end 22.5.
  EXPECT_EQ(order, (std::vector<int>{104, 101, 103, 102}));
  EXPECT_EQ(races.high, 22.5);
  std::istringstream golden(test_support::FixtureBytes("battle/race_distributer_picks.txt"));
  int expected = 0;
  int count = 0;
  while (golden >> expected) {
    // Picks share one generator, so a single additional draw would shift the rest of the sequence;
    // the first difference ends the test.
    ASSERT_EQ(races.pick(), expected) << "pick " << count;
    ++count;
  }
  // Without this count a short or empty fixture would end the loop early and pass.
  EXPECT_EQ(count, 1000);
}

}  // namespace
