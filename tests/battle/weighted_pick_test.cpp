// The weighted pick with its choice memory: entries without weight, a single entry, the redraw
// of a light repeat, the dominant new tag that yields only to a forgotten history, the one step
// of the caller's generator, and the stamp a new battle raises.
#include "battle_records/weighted_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/battle/battle_system_fixture.h"
#include "vlib/random/xorshift.h"

namespace weighted_pick_test {

using velkor::battle::choice_memory_t;
using velkor::battle::pick;
using velkor::battle::remember;
using velkor::battle::weighted_tag_t;
using generator_t = velkor::Xorshift::xorshift_t<64>;

std::uint64_t OneStep(std::uint64_t state) {
  generator_t generator(state);
  generator.next();
  return generator.state();
}

// The first draw's point in [0, T], T the next double above the total.
double FirstPoint(std::uint64_t state, double total) {
  generator_t copy(state);
  return copy.canonical_real() * std::nextafter(total, std::numeric_limits<double>::infinity());
}

// A generator state whose first draw lands at or beyond `from` (lands on a later entry) or short
// of it, over a total of 1.
std::uint64_t StateLanding(bool beyond, double from) {
  for (std::uint64_t state = 0x9e3779b97f4a7c15ull;; state = OneStep(state))
    if ((FirstPoint(state, 1.0) >= from) == beyond) return state;
}

choice_memory_t MemoryAfter(const std::vector<std::uint8_t>& tags) {
  choice_memory_t memory;
  for (std::uint8_t tag : tags) remember(memory, tag);
  return memory;
}

TEST(WeightedPick, EntriesWithoutWeightGiveTheDefaultAndLeaveEverythingAlone) {
  choice_memory_t memory = MemoryAfter({1, 1});
  generator_t generator(0x1234);
  std::vector<weighted_tag_t> entries = {{0.0, 1}, {-2.0, 2}, {std::numeric_limits<double>::quiet_NaN(), 3}};
  EXPECT_EQ(pick(memory, generator, entries, 7), 7);
  EXPECT_EQ(generator.state(), 0x1234u);
  EXPECT_EQ(memory.count, 2);
  EXPECT_EQ(memory.streak, 2);
  EXPECT_TRUE(entries.empty());
}

TEST(WeightedPick, ASinglePositiveEntryIsRecordedWithoutTouchingTheGenerator) {
  choice_memory_t memory = MemoryAfter({4});
  generator_t generator(0x1234);
  std::vector<weighted_tag_t> entries = {{0.0, 1}, {0.25, 2}};
  EXPECT_EQ(pick(memory, generator, entries, 7), 2);
  EXPECT_EQ(generator.state(), 0x1234u);
  EXPECT_EQ(memory.last_tag, 2);
  EXPECT_EQ(memory.streak, 1);
  EXPECT_EQ(memory.count, 2);
  EXPECT_EQ(memory.history.at(2), 2);
  EXPECT_EQ(memory.history.at(4), 1);
}

TEST(WeightedPick, RememberCountsStreaksAndForgetsTheHistoryWhenTheStampMoves) {
  choice_memory_t memory = MemoryAfter({1, 1, 2});
  EXPECT_EQ(memory.last_tag, 2);
  EXPECT_EQ(memory.streak, 1);
  EXPECT_EQ(memory.count, 3);
  EXPECT_EQ(memory.history.size(), 2u);
  velkor::battle::raise_choice_stamp();
  EXPECT_EQ(remember(memory, 2), 2);
  EXPECT_EQ(memory.stamp, velkor::battle::choice_stamp());
  EXPECT_EQ(memory.streak, 2) << "the streak outlives the history";
  EXPECT_EQ(memory.count, 4);
  ASSERT_EQ(memory.history.size(), 1u);
  EXPECT_EQ(memory.history.at(2), 4);
}

TEST(WeightedPick, ALightRepeatIsRedrawnOnceTheStreakReachesItsSegment) {
  struct Case {
    double light;
    std::int32_t streak;
    bool redrawn;
  };
  const std::vector<Case> cases = {
      {0.10, 1, true},  {0.15, 1, true},  {0.20, 1, false}, {0.20, 2, true}, {0.30, 2, true},
      {0.35, 9, false}, {0.45, 9, false}, {0.49, 2, false}, {0.49, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.light << " streak " << c.streak);
    // Heaviest first: the light tag 5 is drawn when the point lies beyond the heavy weight.
    const std::uint64_t state = StateLanding(true, 1.0 - c.light);
    choice_memory_t memory = MemoryAfter(std::vector<std::uint8_t>(static_cast<std::size_t>(c.streak), 5));
    generator_t generator(state);
    std::vector<weighted_tag_t> entries = {{c.light, 5}, {1.0 - c.light, 3}};
    EXPECT_EQ(pick(memory, generator, entries, 0), c.redrawn ? 3 : 5);
    EXPECT_EQ(generator.state(), OneStep(state)) << "one step, whatever the draws";
    EXPECT_EQ(memory.count, c.streak + 1);
  }
}

TEST(WeightedPick, AFirstChoiceAndANewLightTagStandAsDrawn) {
  const std::uint64_t state = StateLanding(true, 0.9);
  for (const std::vector<std::uint8_t>& before :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{3, 3}}) {
    SCOPED_TRACE(before.size());
    choice_memory_t memory = MemoryAfter(before);
    generator_t generator(state);
    std::vector<weighted_tag_t> entries = {{0.9, 3}, {0.1, 5}};
    EXPECT_EQ(pick(memory, generator, entries, 0), 5);
  }
}

TEST(WeightedPick, RedrawingAwayEveryEntryKeepsTheFirstDrawnTag) {
  const std::uint64_t state = 0x0139408DCBBF7A44ull;
  choice_memory_t memory = MemoryAfter({5, 5});
  generator_t generator(state);
  // Four entries of one tag, a share of 0.25 each: a streak of 2 redraws, and removing the
  // tag leaves nothing to draw.
  std::vector<weighted_tag_t> entries(4, weighted_tag_t{0.1, 5});
  EXPECT_EQ(pick(memory, generator, entries, 9), 5);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(generator.state(), OneStep(state));
  EXPECT_EQ(memory.streak, 3);
}

TEST(WeightedPick, ADominantNewTagYieldsOnlyToAForgottenHistory) {
  struct Case {
    double share;
    bool forgotten;
    std::uint8_t chosen;
  };
  const std::vector<Case> cases = {
      {0.90, false, 1}, {0.60, false, 1}, {0.51, false, 1}, {0.90, true, 0}, {0.80, true, 0},
      {0.60, true, 1},  {0.55, true, 1},  {0.70, true, 0},  {0.51, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.share << (c.forgotten ? " forgotten" : " remembered"));
    const std::uint64_t state = StateLanding(false, c.share);
    choice_memory_t memory = MemoryAfter({0});
    if (c.forgotten) velkor::battle::raise_choice_stamp();
    generator_t generator(state);
    std::vector<weighted_tag_t> entries = {{1.0 - c.share, 0}, {c.share, 1}};
    EXPECT_EQ(pick(memory, generator, entries, 9), c.chosen);
    EXPECT_EQ(generator.state(), OneStep(state));
    EXPECT_EQ(memory.last_tag, c.chosen);
    EXPECT_EQ(memory.history.size(), c.forgotten ? 1u : 2u);
  }
}

TEST(WeightedPick, EqualWeightsPutTheHigherTagFirstAndAnEvenShareStands) {
  for (std::uint64_t state : {0x1ull, 0x0123456789abcdefull, 0xfeedfacecafebeefull, 0x0139408DCBBF7A44ull}) {
    SCOPED_TRACE(state);
    // The higher tag 6 comes first: it is drawn when the point falls short of 0.5.
    const std::uint8_t expected = FirstPoint(state, 1.0) < 0.5 ? 6 : 2;
    choice_memory_t memory = MemoryAfter({expected, expected, expected});
    generator_t generator(state);
    std::vector<weighted_tag_t> entries = {{0.5, 2}, {0.5, 6}};
    EXPECT_EQ(pick(memory, generator, entries, 0), expected) << "a share of exactly 0.5 is never redrawn";
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.front().tag, 6);
  }
}

TEST(WeightedPick, TheDrawCoversTheWholeTotal) {
  // Unnormalised weights: the point is scaled by the total, so the shares hold.
  int light = 0;
  generator_t generator(0x0139408DCBBF7A44ull);
  for (int i = 0; i < 400; ++i) {
    choice_memory_t memory;
    std::vector<weighted_tag_t> entries = {{30.0, 1}, {10.0, 2}};
    if (pick(memory, generator, entries, 0) == 2) ++light;
  }
  EXPECT_GT(light, 60);
  EXPECT_LT(light, 140);
}

class WeightedPickBattleTest : public battle_test::BattleSystemTest {};

TEST_F(WeightedPickBattleTest, ANewBattleSystemRaisesTheChoiceStamp) {
  const std::int32_t before = velkor::battle::choice_stamp();
  StartBattle();
  EXPECT_NE(velkor::battle::choice_stamp(), before);
}

}  // namespace weighted_pick_test
