// The turn end's condition step: passive 135 gives its conditions back even while time stands,
// conditions age and their change becomes orders with the condition marks, the half-turn mark
// toggles, the player's shared conditions leave its allies, and the player's turn counts its
// turn, its traps' lifetimes and its detection timers.
#include "battle/logic/conditions/condition_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/condition_advance.h"
#include "battle/unit/player.h"
#include "data/sections/game_variables.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kKept = 0x24000020;
constexpr std::int32_t kShared = 0x24000021;
constexpr std::int32_t kShort = 0x24000022;
constexpr std::int32_t kGear = 0x21000a00;
constexpr std::int32_t kPlayerRace = 0x21000010;

// Reduces orders to their kind names in list order, so tests can compare sequences without looking
// into the orders.
std::vector<std::string> Kinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

std::size_t Count(const act::orders_t& orders, const std::string& kind) {
  const std::vector<std::string> kinds = Kinds(orders);
  return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
}

// Supplies three conditions, the passives that let units hold them, and two gear passives: one
// brings kKept back, the other drives the half-turn mark. Variable 32 belongs to the game data,
// not to a test, so it is saved and put back.
class ConditionStepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The shared flag in both the record's byte the timer routine reads and the byte the turn
    // end names.
    auto shared = rules_test::Condition(kShared);
    shared.flags_51 = 0x04;
    shared.flags_52 = 0x04;
    auto kept = rules_test::Condition(kKept);
    // Equal bounds fix the drawn duration at 3 turns, so the condition outlasts the one turn that
    // the first test lets pass.
    for (auto& side : kept.durations[0]) side[0] = side[1] = 3;
    Write<velkor::info::conditioninf_t>("btCondition", {kept, shared, rules_test::Condition(kShort)});
    Write("btPassive", std::vector{game_tables::Passive(kKept, 99), game_tables::Passive(kShared, 99),
                                   game_tables::Passive(kShort, 99), game_tables::Passive(kGear, 135, kKept),
                                   game_tables::Passive(kGear + 1, 27, 1)});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    saved_turn_variable_ = velkor::data::get_signed(32);
  }
  void TearDown() override {
    // Restored before the base class tears down. Otherwise the count added by the player's turn
    // would carry over into later tests.
    velkor::data::set_ivalue(32, saved_turn_variable_);
    rules_test::RulesTest::TearDown();
  }
  // The lookup is dereferenced unchecked, so the id must be one of the conditions that SetUp
  // writes.
  static void Give(unit::unit_t& unit, std::int32_t id, double turns) {
    unit.add_condition(*velkor::info::find_conditioninf(id), turns);
  }

  std::int32_t saved_turn_variable_ = 0;
};

TEST_F(ConditionStepTest, StoppedTimeStillGivesBackTheKeptConditionButAgesNothing) {
  Start();
  auto enemy = Place({1, 1}, 0x0100);
  enemy->AddPassivesOf(kGear);
  // Half a turn left means that the first ageing ends it. That it survives the call with time
  // standing shows that nothing aged there.
  Give(*enemy, kShort, 0.5);
  act::orders_t orders;
  logic::advance_unit_conditions(*enemy, orders, nullptr, true);
  EXPECT_TRUE(enemy->has_condition(kKept));
  EXPECT_TRUE(enemy->has_condition(kShort));
  EXPECT_TRUE(orders.empty());

  logic::advance_unit_conditions(*enemy, orders, nullptr, false);
  EXPECT_FALSE(enemy->has_condition(kShort));
  EXPECT_TRUE(enemy->has_condition(kKept)) << "its drawn duration outlasts one turn";
  // kShort's end yields a single mark for the unit, although it still holds kKept.
  EXPECT_EQ(Count(orders, "actor_condition"), 1u);
}

TEST_F(ConditionStepTest, TheHalfTurnMarkAlternatesOnlyWithThePassive) {
  Start();
  for (const bool with_passive : {true, false}) {
    SCOPED_TRACE(with_passive ? "passive 27" : "none");
    // A new unit for each round, so the mark starts from 0 both times. With passive 27 each turn
    // flips it, giving 1, 0, 1, 0.
    auto unit = Place({2, 1}, 0x0100);
    if (with_passive) unit->AddPassivesOf(kGear + 1);
    std::vector<std::int32_t> marks;
    for (int turn = 0; turn < 4; ++turn) {
      act::orders_t orders;
      logic::advance_unit_conditions(*unit, orders, nullptr, false);
      marks.push_back(unit->get_controller().mark);
      EXPECT_TRUE(orders.empty()) << "a unit without conditions changes nothing";
    }
    EXPECT_EQ(marks, with_passive ? (std::vector<std::int32_t>{1, 0, 1, 0})
                                  : (std::vector<std::int32_t>{0, 0, 0, 0}));
  }
}

TEST_F(ConditionStepTest, AnExpiredSharedConditionLeavesEveryAllyThatHoldsIt) {
  Start();
  auto player = Place({0, 0}, 0x0001);
  auto first = Place({1, 0}, 0x0002);
  auto second = Place({2, 0}, 0x0002);
  auto without = Place({3, 0}, 0x0002);
  auto enemy = Place({4, 0}, 0x0100);
  Give(*player, kShared, 0.5);
  // With 9 turns left these conditions cannot run out by themselves in one turn. Where they
  // vanish, it is the player's expiry that removed them.
  for (auto* unit : {first.get(), second.get(), enemy.get()}) Give(*unit, kShared, 9.0);
  act::orders_t orders;
  logic::advance_unit_conditions(*player, orders, nullptr, false);
  EXPECT_FALSE(player->has_condition(kShared));
  EXPECT_FALSE(first->has_condition(kShared));
  EXPECT_FALSE(second->has_condition(kShared));
  EXPECT_TRUE(enemy->has_condition(kShared)) << "not an ally";
  std::vector<std::int32_t> marked;
  for (const auto& order : orders)
    if (order->kind() == "actor_condition") marked.push_back(order->serials().front());
  // The order is part of the check: the player's mark first, then the allies as placed. The ally
  // that never held the condition gets no mark.
  EXPECT_EQ(marked, (std::vector<std::int32_t>{player->serial, first->serial, second->serial}));
}

TEST_F(ConditionStepTest, ThePlayersTurnCountsItsTurnTrapsAndDetectionTimers) {
  system_t& system = Start();
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  LayTrap({2, 2}, 4);
  LayTrap({3, 2}, 4);
  LayTrap({4, 2}, 4);
  // Plain pointers to traps owned by the floor entries. The first trap expires in the next step,
  // so traps[0] must not be used after it.
  std::vector<unit::ltrap_t*> traps;
  for (const auto& entry : system.lowers.entries)
    traps.push_back(dynamic_cast<unit::ltrap_t*>(entry.object.get()));
  traps[0]->rem = 1;
  traps[1]->rem = 2;
  // The highest value, so one step up wraps to 0. The expected revision is 1, because 0 is
  // skipped.
  system.floor_revision = 0xFFFFFFFFu;
  // The first number acts as a countdown. {0, 0x01} is dropped in this turn, while {1, 0x04} falls
  // to 0 and keeps its bit set; the turn after drops it too.
  system.conditions.added = {{0, 0x01}, {1, 0x04}};
  const std::uint32_t turns = system.turn.player_turns;
  const std::uint32_t condition_turns = system.turn.condition_turns;
  const std::int32_t variable = velkor::data::get_signed(32);

  act::orders_t orders;
  logic::advance_unit_conditions(*player, orders, nullptr, false);
  EXPECT_EQ(system.turn.condition_turns, condition_turns + 1);
  EXPECT_EQ(system.turn.player_turns, turns) << "the turn step counts the player's turns";
  EXPECT_EQ(system.turn.extra_turns, 0u);
  EXPECT_EQ(velkor::data::get_signed(32), variable + 1);
  EXPECT_FALSE(player->get_pc()->alternate_turn) << "without passive 27 or 28";
  EXPECT_EQ(system.lowers.entries.size(), 2u) << "the trap of lifetime 1 expired";
  EXPECT_EQ(system.floor_revision, 1u) << "never 0 after an expiry";
  EXPECT_EQ(traps[1]->rem, 1);
  // A trap without a lifetime keeps its special value and is not counted down.
  EXPECT_EQ(traps[2]->rem, unit::kNoRemainingCount);
  ASSERT_EQ(system.conditions.added.size(), 1u);
  EXPECT_EQ(system.conditions.added[0].condition_id, 0);
  EXPECT_EQ((*system.conditions.values)[0] & 0x05u, 0x04u);
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"upd_marker", "del_unit_actor", "log", "footer"}));

  // Time now stands by the system's own state, while the call still passes false. The turn is
  // counted as an extra one, and the trap keeps its last turn of life.
  system.conditions.stw.reset(new combined_flags_t::stw_t{3, {}});
  act::orders_t stopped;
  logic::advance_unit_conditions(*player, stopped, nullptr, false);
  EXPECT_EQ(system.turn.extra_turns, 1u);
  EXPECT_EQ(traps[1]->rem, 1) << "no lifetime moves while time stands";
  EXPECT_TRUE(system.conditions.added.empty()) << "the detection timers still run";
  // Time is released again so that tear-down does not run with it stopped.
  system.conditions.stw.reset();
}

}  // namespace
