/*
 * Measures how far each reseed moves a unit's generator by stepping a copy of the old state until
 * it equals the new one, under a manual clock so that only the test moves time.
 */
#include <gtest/gtest.h>

#include "battle/unit/object.h"
#include "platform/clock/clock.h"

namespace {

using velkor::battle::unit::has_seeds_t;

// The number of steps (0 to 12) between two generator states, or -1.
int StepsBetween(velkor::Xorshift::xorshift_t<64> from, std::uint64_t to) {
  for (int n = 0; n < 13; ++n) {
    if (from.state() == to) return n;
    from.next();
  }
  return -1;
}

TEST(ReseedTest, TheClockAndACounterDecideHowFarTheGeneratorMoves) {
  platform::clock::ManualSource clock;
  platform::clock::SetSource(&clock);
  has_seeds_t seeds(0x12345678u, 0x9ABCDEF0u);
  auto before = seeds.generator();
  seeds.reseed();
  const int first = StepsBetween(before, seeds.generator().state());
  ASSERT_GE(first, 0);
  before = seeds.generator();
  seeds.reseed();
  EXPECT_EQ(StepsBetween(before, seeds.generator().state()), (first + 1) % 13) << "the counter moved on";
  before = seeds.generator();
  clock.set_milliseconds(55 * 3);
  seeds.reseed();
  // Two more reseeds add 2 and 165 ms add 165 / 55 = 3, so a first of 9 would give 14 % 13 = 1.
  EXPECT_EQ(StepsBetween(before, seeds.generator().state()), (first + 2 + 3) % 13) << "55 ms make one step";
  platform::clock::SetSource(nullptr);
}

}  // namespace
