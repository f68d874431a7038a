// The money taking both ways: the amount rule, the purses' room, the cap and the evaluation.
#include "battle/logic/belongings/take_action.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "battle/logic/execution/effect_evaluations.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/belongings_fixture.h"

namespace {

using namespace velkor::battle;
using namespace belongings_test;

// Sets variable limits through Config, where entry 9 is the cap on the party's money, here 100.
// Run drives a complete take, and the tests then read both purses and the log.
class TakeActionTest : public BelongingsTest {
 protected:
  std::map<std::int32_t, game_tables::ConfigValue> Config() const override { return {{9, 100}}; }
  // With params[0] at 0 the amount is exactly params[1], which lets the tests name the sum that is
  // asked for.
  static velkor::info::skillinf_t Take(std::int32_t fixed) {
    auto record = rules_test::Effect(0x10800082, 62);
    record.params[0] = 0;
    record.params[1] = fixed;
    return record;
  }
  bool Run(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& taker,
           const std::shared_ptr<unit::unit_t>& target) {
    user_ = std::make_unique<logic::target_entry_t>(taker);
    entry_ = std::make_unique<logic::target_entry_t>(target);
    auto subject = Hit();
    return Make<logic::take_t>(record, *user_)->apply(subject, *entry_);
  }
  std::unique_ptr<logic::target_entry_t> user_;
  std::unique_ptr<logic::target_entry_t> entry_;
};

TEST_F(TakeActionTest, AnEnemyTakesAtMostWhatThePlayerHas) {
  const auto take = Take(50);
  auto thief = Enemy({1, 0});
  SetMoney(0);
  logic::target_entry_t empty(player_);
  logic::target_entry_t user(thief);
  EXPECT_FALSE(Make<logic::take_t>(take, user)->is_hit(empty)) << "no money: a miss";

  // The smaller of the two sums moves: 50 is asked, 30 is there, so 30 changes hands and the
  // player ends at 0.
  SetMoney(30);
  ASSERT_TRUE(Run(take, thief, player_));
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(thief->get_npc_status().money, 30);
  EXPECT_EQ(entry_->money_message, 1);
  EXPECT_GE(thief->get_ai()->flee_turns, 10);
  EXPECT_EQ(Lines(), std::vector<std::string>{"217 30"});
  EXPECT_FALSE(logic::take_t::can_take(*thief, *player_)) << "a purse holding money takes no more";
}

// The NPC's purse starts unset and is filled by the take itself with the full 40. The party has 90
// of 100, so 10 moves over and 30 stays in the purse, which now counts as set.
TEST_F(TakeActionTest, ThePlayersSideTakesAnUnsetPurseUpToItsRoomAndTheNpcKeepsTheRest) {
  SetMoney(90);
  auto npc = Enemy({1, 0});
  auto companion = Place({0, 1}, 0x0002);
  EXPECT_EQ(logic::take_t::purse_room(*companion), 10) << "the party's room";
  ASSERT_TRUE(Run(Take(40), companion, npc));
  EXPECT_EQ(Money(), 100);
  EXPECT_TRUE(npc->get_npc_status().money_set);
  EXPECT_EQ(npc->get_npc_status().money, 30);
  EXPECT_EQ(Lines(), std::vector<std::string>{"216 10"});
  EXPECT_EQ(logic::take_t::purse_room(*companion), 0);
  EXPECT_FALSE(logic::take_t::can_take(*companion, *npc)) << "no room left";
}

class TakeNearTheTopTest : public TakeActionTest {
 protected:
  std::map<std::int32_t, game_tables::ConfigValue> Config() const override { return {{9, INT_MAX}}; }
};

// Adding the whole 100 to INT_MAX - 7 would overflow a signed int, so the amount must be cut to
// the room of 7 before the addition. The NPC keeps 100 - 7 = 93.
TEST_F(TakeNearTheTopTest, MoneyNearTheTopOfTheIntRangeStopsAtTheCap) {
  SetMoney(INT_MAX - 7);
  auto npc = Enemy({1, 0});
  npc->add_money(100);
  ASSERT_TRUE(Run(Take(100), Place({0, 1}, 0x0002), npc));
  EXPECT_EQ(Money(), INT_MAX);
  EXPECT_EQ(Lines(), std::vector<std::string>{"216 7"});
  EXPECT_EQ(npc->get_npc_status().money, 93);
}

TEST_F(TakeActionTest, PurseRoomAndTheEvaluation) {
  SetMoney(95);
  auto npc = Enemy({1, 0});
  auto other = Place({2, 2});
  EXPECT_EQ(logic::take_t::purse_room(*player_), 5) << "below the configured cap";
  SetMoney(150);
  // The plain difference would be 100 - 150 = -50, and a negative room would turn a take into a
  // payment.
  EXPECT_EQ(logic::take_t::purse_room(*player_), 0) << "above the cap: no room, never negative";
  SetMoney(95);
  EXPECT_EQ(logic::take_t::purse_room(*npc), INT_MAX) << "a purse never set";
  npc->add_money(47);
  EXPECT_EQ(logic::take_t::purse_room(*npc), INT_MAX - 47);
  EXPECT_EQ(logic::take_t::purse_room(*other), 0) << "neither side's purse";

  const logic::effect_evaluation_t evaluate = logic::evaluation_for_kind(62);
  ASSERT_NE(evaluate, nullptr);
  // A fresh enemy is needed because npc now holds 47, and an enemy with money in its purse may not
  // take.
  auto thief = Enemy({3, 0});
  EXPECT_EQ(evaluate(*thief, *player_, Take(5), 0), 0);
  SetMoney(0);
  EXPECT_EQ(evaluate(*thief, *player_, Take(5), 0), 1);
  EXPECT_EQ(evaluate(*player_, *npc, Take(5), 0), 1) << "the player never takes";
}

TEST_F(TakeActionTest, AFailedTakeFromThePlayerLogs218) {
  SetMoney(0);
  auto thief = Enemy({1, 0});
  user_ = std::make_unique<logic::target_entry_t>(thief);
  entry_ = std::make_unique<logic::target_entry_t>(player_);
  // The record needs a name here: the action is given its address and is used in a later
  // statement, when a temporary would be gone.
  const auto take = Take(5);
  auto action = Make<logic::take_t>(take, *user_);
  // Calling take_from_player directly goes round the hit test, which would already have stopped a
  // take from an empty purse. The failure writes its line but leaves money_message at 0.
  EXPECT_FALSE(action->take_from_player(*entry_));
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].rfind("218 ", 0), 0u);
  EXPECT_EQ(entry_->money_message, 0);
}

}  // namespace
