// The theft both ways: the weighted pick from the bag on the theft stream, the NPC's held items,
// the bag's refusal, who may steal, and the theft's evaluation for computer units.
#include "battle/logic/belongings/steal_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "battle/logic/execution/effect_evaluations.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/belongings_fixture.h"

namespace {

using namespace velkor::battle;
using namespace belongings_test;
using velkor::data::item_t;

// Runs whole thefts through steal_t::apply, while the static checks can_steal and has_loot are
// called by the tests directly. Log lines build up in the fixture's one action over all the Steal
// calls of a test, so a line count covers everything since the test began.
class StealActionTest : public BelongingsTest {
 protected:
  const velkor::info::skillinf_t theft_ = rules_test::Effect(0x10800081, 37);

  // One theft of the user against the target; the lines it wrote.
  bool Steal(const std::shared_ptr<unit::unit_t>& thief, const std::shared_ptr<unit::unit_t>& target,
             logic::target_entry_t** kept = nullptr) {
    // Both entries are members so that the pointer handed out through kept stays valid after the
    // call returns. The next Steal replaces them, so a test has to read its robbed entry before it
    // steals again.
    user_ = std::make_unique<logic::target_entry_t>(thief);
    entry_ = std::make_unique<logic::target_entry_t>(target);
    if (kept != nullptr) *kept = entry_.get();
    auto subject = Hit();
    return Make<logic::steal_t>(theft_, *user_)->apply(subject, *entry_);
  }
  std::unique_ptr<logic::target_entry_t> user_;
  std::unique_ptr<logic::target_entry_t> entry_;
};

// An enemy takes one piece, not the stack: 5 herbs become 4 in the bag and a new stack of 1 on the
// thief. The success also shows in the robbed entry's theft_message and in a flee count of at
// least 10.
TEST_F(StealActionTest, OnePieceOfAStackOfFiveGoesToTheThief) {
  Bag({Item(kHerb, 5)});
  auto thief = Enemy({1, 0});
  logic::target_entry_t* robbed = nullptr;
  ASSERT_TRUE(Steal(thief, player_, &robbed));
  ASSERT_EQ(BagNow().size(), 1u);
  EXPECT_EQ(BagNow()[0].stack_count, 4);
  const auto& held = thief->get_npc_status().carried;
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.front().id, kHerb);
  EXPECT_EQ(held.front().stack_count, 1);
  EXPECT_EQ(robbed->theft_message, 1);
  EXPECT_GE(thief->get_ai()->flee_turns, 10);
  ASSERT_EQ(Lines().size(), 1u);
  // rfind with position 0 is a prefix test that answers 0 on a match. The item's name after the
  // prefix is left open.
  EXPECT_EQ(Lines()[0].rfind("87 took ", 0), 0u);
}

// Neither entry can be picked here, so apply answers false, leaves the bag at two entries and
// writes the line that starts with 174.
TEST_F(StealActionTest, WornCursedEquipmentAndUnlistedCategoriesAreNeverTaken) {
  Bag({Worn(kSword, true), Item(kRock, 3)});
  auto thief = Enemy({1, 0});
  EXPECT_FALSE(Steal(thief, player_)) << "the hit test finds the rock but the walk leaves it out";
  EXPECT_EQ(BagNow().size(), 2u);
  EXPECT_TRUE(thief->get_npc_status().carried.empty());
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].rfind("174 ", 0), 0u);

  // With the curse gone the sword is the sole candidate, because the rock's category carries no
  // weight. The outcome therefore doesn't depend on the theft stream.
  Bag({Worn(kSword, false), Item(kRock)});
  auto other = Enemy({2, 0});
  ASSERT_TRUE(Steal(other, player_)) << "worn equipment weighs 20 whatever its category";
  ASSERT_EQ(BagNow().size(), 1u);
  EXPECT_EQ(BagNow()[0].id, kRock);
  ASSERT_EQ(other->get_npc_status().carried.size(), 1u);
  EXPECT_EQ(other->get_npc_status().carried.front().wearer, 0) << "taken off first";
}

// The weights go by exact category, not by range: 0x21000024 weighs 3 while its neighbour
// 0x21000025 weighs nothing. Weight 0 keeps an item out of the pick, and a category of 0 is
// treated like an unlisted one.
TEST_F(StealActionTest, CategoryWeights) {
  const std::vector<std::pair<std::int32_t, double>> weights = {
      {0x21000020, 3.0},  {0x21000024, 3.0},  {0x21000030, 6.0},  {0x21000040, 10.0},
      {0x21000050, 3.0},  {0x21000060, 20.0}, {0x21000061, 10.0}, {0x21000062, 1.0},
      {0x21000063, 10.0}, {0x21000025, 0.0},  {0x21000064, 0.0},  {0, 0.0}};
  for (const auto& [category, weight] : weights) EXPECT_EQ(logic::theft_weight(category), weight) << category;
}

// Entries of unequal weight (10, 20, 1, 3, and 20 for the worn sword) make the pick depend on the
// stream. Each run restores both the seeds and the bag, since the first theft has used up one and
// changed the other.
TEST_F(StealActionTest, TwoRunsFromTheSameSeedsTakeTheSameItem) {
  const std::vector<item_t> bag = {Item(kHerb, 2), Item(kScroll), Item(kPotion, 4), Item(kSword),
                                   Worn(kSword, false)};
  std::vector<std::vector<item_t>> after;
  for (int run = 0; run < 2; ++run) {
    Seed(777u);
    Bag(bag);
    // The second thief gets another cell because the first one still stands on the map.
    ASSERT_TRUE(Steal(Enemy({1 + run, 1}), player_));
    after.push_back(BagNow());
  }
  EXPECT_EQ(after[0], after[1]);
  // Taking a single item leaves four entries of five, while taking one from a stack keeps five
  // entries but changes a count. Either one proves that something was taken.
  EXPECT_EQ(after[0].size() + 1 == bag.size() || after[0] != bag, true);
}

TEST_F(StealActionTest, WhoMayStealFromWhom) {
  auto npc = Enemy({1, 0});
  auto holding = Enemy({2, 0});
  holding->carry(Item(kHerb));
  // Type 0x300 is the ordinary 0x100 plus 0x200, which is bit 1 of the second byte.
  auto boss = Enemy({3, 0}, 0x300);
  boss->carry(Item(kHerb));
  auto companion = Place({0, 1}, 0x0002);
  // The bag is empty, yet the enemy may steal from the player: can_steal judges the two units, and
  // whether there is anything to take is left to has_loot.
  Bag({});
  struct case_t {
    std::shared_ptr<unit::unit_t> thief;
    std::shared_ptr<unit::unit_t> target;
    bool may;
    const char* why;
  };
  const std::vector<case_t> cases = {
      {npc, player_, true, "an empty-handed enemy"},
      {holding, player_, false, "an enemy already holding something"},
      {boss, player_, true, "byte B bit 1 steals while holding"},
      {player_, npc, false, "never the player itself"},
      {npc, companion, false, "never from a companion"},
      {companion, npc, true, "a companion while the bag has room"},
  };
  for (const case_t& c : cases) EXPECT_EQ(logic::steal_t::can_steal(*c.thief, *c.target), c.may) << c.why;
  // A limit of 0 makes even the empty bag full, so the companion that was allowed a moment ago is
  // now refused.
  velkor::data::bag_section().set_limit(0);
  EXPECT_FALSE(logic::steal_t::can_steal(*companion, *npc)) << "a full bag";
}

// The scroll is carried last and stolen first, so carry puts new items at the front of the held
// list and the theft takes from that end.
TEST_F(StealActionTest, ACompanionTakesTheNpcsFirstHeldItemAndAFullBagGivesItBack) {
  auto npc = Enemy({1, 0});
  npc->carry(Item(kPotion, 2));
  npc->carry(Item(kScroll));
  auto companion = Place({0, 1}, 0x0002);
  Bag({});
  logic::target_entry_t* robbed = nullptr;
  ASSERT_TRUE(Steal(companion, npc, &robbed));
  ASSERT_EQ(BagNow().size(), 1u);
  EXPECT_EQ(BagNow()[0].id, kScroll);
  EXPECT_EQ(robbed->theft_message, 1);
  EXPECT_TRUE(npc->get_ai()->marked);
  EXPECT_EQ(Lines().back().rfind("149 got ", 0), 0u);

  // The bag already holds the scroll, so a limit of 1 leaves no room for the potion. A refused
  // item has to go back to the NPC, or it would vanish from both sides.
  velkor::data::bag_section().set_limit(1);
  const std::size_t lines = Lines().size();
  EXPECT_FALSE(Steal(companion, npc)) << "the bag refuses the potion";
  ASSERT_EQ(npc->get_npc_status().carried.size(), 1u) << "held again, not lost";
  EXPECT_EQ(npc->get_npc_status().carried.front().id, kPotion);
  EXPECT_EQ(Lines().size(), lines) << "no message";
}

// The third argument is the thief's record, and null stands for an ordinary thief. A restricted
// thief passes against an NPC not yet marked even if it holds nothing. Once the NPC is marked, or
// when the target is the player, nothing but the scroll counts here.
TEST_F(StealActionTest, ARestrictedThiefHitsAnUnrobbedNpcHoldingNothing) {
  auto npc = Enemy({1, 0});
  const velkor::info::unitinf_t* restricted = velkor::info::find_unitinf(kRestrictedFoe);
  EXPECT_TRUE(logic::steal_t::has_loot(*npc, theft_, restricted));
  EXPECT_FALSE(logic::steal_t::has_loot(*npc, theft_, nullptr));
  npc->get_ai()->marked = true;
  npc->carry(Item(kHerb));
  EXPECT_FALSE(logic::steal_t::has_loot(*npc, theft_, restricted)) << "robbed, and no scroll held";
  npc->carry(Item(kScroll));
  EXPECT_TRUE(logic::steal_t::has_loot(*npc, theft_, restricted));

  Bag({Item(kHerb), Worn(kSword, true)});
  EXPECT_FALSE(logic::steal_t::has_loot(*player_, theft_, restricted)) << "no scroll in the bag";
  EXPECT_TRUE(logic::steal_t::has_loot(*player_, theft_, nullptr));
  Bag({Worn(kSword, true)});
  EXPECT_FALSE(logic::steal_t::has_loot(*player_, theft_, nullptr)) << "worn cursed equipment";
}

TEST_F(StealActionTest, TheTheftEvaluationAnswersByTheTablesRow) {
  const logic::effect_evaluation_t evaluate = logic::evaluation_for_kind(37);
  ASSERT_NE(evaluate, nullptr);
  auto npc = Enemy({1, 0});
  auto boss = Enemy({2, 0}, 0x300);
  Bag({Item(kHerb)});
  // The answer is 0 while the bag holds loot. With the bag empty it is 1, and it rises to 2 for a
  // unit with the 0x200 bit in mode 1; the same unit gets 1 in mode 0.
  EXPECT_EQ(evaluate(*npc, *player_, theft_, 0), 0);
  Bag({});
  EXPECT_EQ(evaluate(*npc, *player_, theft_, 1), 1);
  EXPECT_EQ(evaluate(*boss, *player_, theft_, 1), 2) << "byte B bit 1 in mode 1";
  EXPECT_EQ(evaluate(*boss, *player_, theft_, 0), 1);
  // A kind without a row answers null, so a caller must test the pointer before calling it.
  EXPECT_EQ(logic::evaluation_for_kind(36), nullptr);
  EXPECT_NE(logic::evaluation_for_kind(21), nullptr) << "the knockback row";
  EXPECT_NE(logic::evaluation_for_kind(49), nullptr) << "the swap row";
}

}  // namespace

namespace {

using namespace velkor::battle;
using namespace belongings_test;

// The configured entry is the scroll, and a thief that finds nothing always tries the drop tables.
class StealConfiguredTest : public StealActionTest {
 protected:
  std::map<std::int32_t, game_tables::ConfigValue> Config() const override {
    // Entry 128 holds the id of the item given as the fallback, which is why both passes below end
    // with a scroll in the bag.
    return {{96, 1.0}, {127, 1.0}, {128, kScroll}};
  }
};

TEST_F(StealConfiguredTest, AThiefThatFindsNothingGetsTheConfiguredEntry) {
  struct case_t {
    bool restricted;
    bool rolls;  // an ordinary thief tries the drop tables on the theft stream first
  };
  for (const case_t c : {case_t{true, false}, case_t{false, true}}) {
    // Both passes share one battle, so the second places its units one cell further out, at (2, 0)
    // and (0, 2).
    auto npc = Enemy({1 + (c.restricted ? 0 : 1), 0});
    if (c.restricted) npc->carry(Item(kRock));
    auto companion = Place({0, 1 + (c.restricted ? 0 : 1)}, 0x0002);
    if (c.restricted) companion->info = velkor::info::find_unitinf(kRestrictedFoe);
    Bag({});
    // The stream's word is kept before the theft. If it differs afterwards, the theft has drawn
    // from the stream, which tells the two ways to the fallback apart.
    const std::uint32_t theft = StreamWord(velkor::data::rule_stream_t::theft);
    if (c.restricted) {
      ASSERT_TRUE(Steal(companion, npc)) << "the hit test lets it try";
    } else {
      // An ordinary thief's hit test wants a held item; asked directly it still falls back.
      logic::target_entry_t user(companion);
      logic::target_entry_t robbed(npc);
      ASSERT_TRUE(Make<logic::steal_t>(theft_, user)->steal_from_npc(robbed, *npc));
    }
    ASSERT_EQ(BagNow().size(), 1u);
    EXPECT_EQ(BagNow()[0].id, kScroll);
    EXPECT_TRUE(npc->get_ai()->marked);
    EXPECT_EQ(npc->get_npc_status().carried.size(), c.restricted ? 1u : 0u) << "the rock stays";
    EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::theft) != theft, c.rolls);
  }
}

}  // namespace
