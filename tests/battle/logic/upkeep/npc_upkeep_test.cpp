// The turn end of companions and enemies: the companion's two modes and its regeneration while
// the player has TP, the enemy's frozen upkeep in stopped time, and the dormancy of passive 84:
// when an unseen enemy falls asleep, and who wakes it.
#include "battle/logic/upkeep/npc_upkeep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "data/sections/latest_result.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

constexpr std::int32_t kDormancy = 0x24000019;
constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kShort = 0x24000022;
constexpr std::int32_t kAwake = 0x24000023;
// Carries two entries of kind 84, with 0 and 1 in the second value column. The larger one counts,
// so this gear makes sleep certain wherever it is allowed, and the tests need no luck.
constexpr std::int32_t kSleepy = 0x21000a00;
constexpr std::int32_t kNeverSleeps = 0x21000a01;
constexpr std::int32_t kPlayerRace = 0x21000010;

// Room 1 with its doorways in column 7; columns 7 and 8 are corridor.
const std::vector<std::string> kFloor = {"1111111..", "1111111..", "1111111..", "1111111.."};
// A corridor cell outside room 1. A player placed here is on the floor without sharing the enemy's
// room or standing next to it.
const grid_point_t kUnseen{8, 3};

std::vector<std::string> Kinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

bool Has(const act::orders_t& orders, const std::string& kind) {
  for (const auto& order : orders)
    if (order->kind() == kind) return true;
  return false;
}

class NpcUpkeepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    auto awake = rules_test::Condition(kAwake);
    // Sets the bit that keeps an enemy awake on this one condition; the other records keep what
    // the helper gives them.
    awake.flags_51 = 0x04;
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(kPoison), rules_test::Condition(kDormancy),
                                         rules_test::Condition(kShort), awake});
    Write("btPassive",
          // The poison's loss in the columns of the player's side and the enemies'.
          std::vector{game_tables::Passive(kPoison, 22, kPoison, -2.0f, -2.0f),
                      game_tables::Passive(kDormancy, 99), game_tables::Passive(kShort, 99),
                      game_tables::Passive(kAwake, 99), game_tables::Passive(kSleepy, 84, 0, 0.0f, 0.0f),
                      game_tables::Passive(kSleepy, 84, 0, 0.0f, 1.0f),
                      game_tables::Passive(kNeverSleeps, 84, 0, 0.0f, 0.0f)});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    WriteConfig({{3, 100}, {4, 100}});
    // Comes after the tables, because writing them reloads the texts.
    load_bt_text();
  }
  void TearDown() override {
    // The latest result lives outside the battle. Left at a set value, it would make the upkeep in
    // later tests stop early.
    velkor::data::latest_result().result = -1;
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }

  system_t& Begin() {
    // Ends the battle of the previous case, so a loop can call this on each pass and start with an
    // empty floor.
    if (current_system() != nullptr) EndBattle();
    system_t& system = StartBattle();
    LoadFloor(kFloor);
    return system;
  }
  // An enemy whose countdown stands at 3 and whose short condition runs out at its next ageing.
  std::shared_ptr<battle_test::TestUnit> Enemy(grid_point_t cell, std::int32_t gear) {
    auto enemy = Place(cell, 0x0100);
    if (gear != 0) enemy->AddPassivesOf(gear);
    // The countdown and the short condition are two probes: 3 turning into 2, and the condition
    // disappearing, show that the later steps of the upkeep ran.
    enemy->get_ai()->cooldown_turns = 3;
    Give(*enemy, kShort, 0.5);
    return enemy;
  }
  static void Give(unit::unit_t& unit, std::int32_t id, double turns) {
    // The lookup result is dereferenced unchecked, so the id must be one of the conditions SetUp
    // wrote to the table.
    unit.add_condition(*velkor::info::find_conditioninf(id), turns);
  }
};

TEST_F(NpcUpkeepTest, AnUnseenEnemyFallsAsleepOnlyWhereNothingKeepsItAwake) {
  struct Case {
    const char* name;
    std::int32_t gear;
    grid_point_t cell;
    std::optional<grid_point_t> player;
    std::optional<grid_point_t> companion;
    std::int32_t condition;  // 0 none
    bool trap;
    bool asleep;
  };
  // Each waking case changes one thing about a sleeper at {1, 1} with the player at kUnseen. The
  // cell {8, 0} is corridor, and {6, 0} is in the room but touches the doorway column 7. An empty
  // player position means nobody is placed, which does not prevent sleep.
  const std::vector<Case> cases = {
      {"the largest chance of its entries, 1", kSleepy, {1, 1}, kUnseen, {}, 0, false, true},
      {"chance 0 never", kNeverSleeps, {1, 1}, kUnseen, {}, 0, false, false},
      {"alone on the floor", kSleepy, {1, 1}, {}, {}, 0, false, true},
      {"the player in its room sees it", kSleepy, {1, 1}, grid_point_t{4, 3}, {}, 0, false, false},
      {"a companion in its room sees it", kSleepy, {1, 1}, kUnseen, grid_point_t{5, 0}, 0, false, false},
      {"not in a room", kSleepy, {8, 0}, grid_point_t{1, 3}, {}, 0, false, false},
      {"next to a doorway", kSleepy, {6, 0}, kUnseen, {}, 0, false, false},
      {"a condition of byte 51 bit 0x04", kSleepy, {1, 1}, kUnseen, {}, kAwake, false, false},
      {"a floor object under it", kSleepy, {1, 1}, kUnseen, {}, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    if (c.player) AddPlayer(kPlayerRace, *c.player, 30.0);
    if (c.companion) Companion(*c.companion, 1);
    auto enemy = Enemy(c.cell, c.gear);
    if (c.condition != 0) Give(*enemy, c.condition, 5.0);
    if (c.trap) LayTrap(c.cell, 3);
    act::orders_t orders;
    logic::upkeep_enemy(*enemy, orders, nullptr);
    EXPECT_EQ(enemy->has_condition(kDormancy), c.asleep);
    ASSERT_FALSE(orders.empty());
    // The order that opens an enemy's turn comes first whether or not the enemy falls asleep.
    EXPECT_EQ(orders.front()->kind(), "on_enemy");
    // Asleep, the rest of the upkeep waits: no countdown, no ageing.
    EXPECT_EQ(enemy->get_ai()->cooldown_turns, c.asleep ? 3 : 2);
    EXPECT_EQ(enemy->has_condition(kShort), c.asleep);
  }
}

TEST_F(NpcUpkeepTest, ASleepingEnemyWakesWhenSomeoneStandsNextToIt) {
  struct Case {
    const char* name;
    grid_point_t player;
    std::optional<grid_point_t> companion;
    bool wakes;
  };
  // Distances are from the enemy at {2, 1}. The cells {3, 2} and {1, 0} are one step away
  // diagonally and wake it, while {4, 1} is two columns off. That last player stands in the same
  // room, so being seen keeps an enemy from falling asleep but does not wake one already sleeping.
  const std::vector<Case> cases = {
      {"the player diagonally next to it", {3, 2}, {}, true},
      {"a companion next to it", kUnseen, grid_point_t{1, 0}, true},
      {"the player two cells away", {4, 1}, {}, false},
      {"nobody near", kUnseen, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    AddPlayer(kPlayerRace, c.player, 30.0);
    if (c.companion) Companion(*c.companion, 1);
    auto enemy = Enemy({2, 1}, kSleepy);
    // The long duration rules out ageing as the reason the sleep ends, leaving the neighbour as
    // the cause.
    Give(*enemy, kDormancy, 1e9);
    act::orders_t orders;
    logic::upkeep_enemy(*enemy, orders, nullptr);
    EXPECT_EQ(enemy->has_condition(kDormancy), !c.wakes);
    // A woken enemy runs its whole upkeep in the same turn and does not fall asleep again in it.
    EXPECT_EQ(enemy->get_ai()->cooldown_turns, c.wakes ? 2 : 3);
    EXPECT_EQ(enemy->has_condition(kShort), !c.wakes);
    // A sleeper's list holds the opening order alone, and a woken enemy adds more to it.
    EXPECT_EQ(orders.size() > 1, c.wakes) << ::testing::PrintToString(Kinds(orders));
  }
}

TEST_F(NpcUpkeepTest, InStoppedTimeAnEnemyOnlyResetsItsAi) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    system_t& system = Begin();
    AddPlayer(kPlayerRace, kUnseen, 30.0);
    // The presence of this object is what stops time; resetting the pointer further down lets it
    // run again.
    if (stopped) system.conditions.stw = std::make_unique<combined_flags_t::stw_t>();
    auto enemy = Enemy({1, 1}, kSleepy);
    Give(*enemy, kPoison, 5.0);
    logic::ai_t& ai = *enemy->get_ai();
    // Leaves something to clear, so the empty check below proves the reset.
    ai.turn_pairs[1] = 2;
    ai.move_rng.set_state(0x1234);
    ai.spare_rng.set_state(0x5678);
    // Copies of both generators are advanced one step to obtain the expected states, so the test
    // does not hard-code them. The assertion after them makes sure a step really changes the
    // state, or the comparison would prove nothing.
    auto move = ai.move_rng;
    auto spare = ai.spare_rng;
    move.next();
    spare.next();
    ASSERT_NE(move.state(), 0x1234u);
    act::orders_t orders;
    logic::upkeep_enemy(*enemy, orders, nullptr);
    EXPECT_TRUE(ai.started);
    EXPECT_TRUE(ai.turn_pairs.empty());
    EXPECT_EQ(ai.move_rng.state(), move.state());
    EXPECT_EQ(ai.spare_rng.state(), spare.state());
    // In running time this enemy falls asleep, since it is unseen and carries the sleepy gear. The
    // AI reset above holds in both passes, so it happens before the upkeep splits.
    EXPECT_EQ(enemy->has_condition(kDormancy), !stopped);
    if (stopped) {
      EXPECT_EQ(Kinds(orders), std::vector<std::string>{"on_enemy"});
      EXPECT_EQ(ai.cooldown_turns, 3);
      EXPECT_TRUE(enemy->has_condition(kShort));
      EXPECT_DOUBLE_EQ(enemy->raw_hp, 50.0);
    }
  }
  // Repeats the stop with an enemy without gear, which cannot fall asleep, so its HP shows the
  // effect of time alone. The poison takes nothing from 50 while time stands still, then 2 in the
  // next upkeep.
  system_t& system = Begin();
  system.conditions.stw = std::make_unique<combined_flags_t::stw_t>();
  auto enemy = Enemy({1, 1}, 0);
  Give(*enemy, kPoison, 5.0);
  act::orders_t orders;
  logic::upkeep_enemy(*enemy, orders, nullptr);
  EXPECT_DOUBLE_EQ(enemy->raw_hp, 50.0);
  system.conditions.stw.reset();
  logic::upkeep_enemy(*enemy, orders, nullptr);
  EXPECT_DOUBLE_EQ(enemy->raw_hp, 48.0) << "time runs again";
}

TEST_F(NpcUpkeepTest, ASetBattleResultLeavesTheEnemyItsOrderAndTheCompanionNothing) {
  Begin();
  auto enemy = Enemy({1, 1}, kSleepy);
  auto partner = Place({3, 3}, 0x0001);
  auto companion = Companion({2, 2}, 1);
  // Any battle result is enough to test the early exit. The enemy still opens its turn with its
  // order, but its AI stays untouched; the companion returns before adding anything.
  velkor::data::latest_result().result = 3;
  act::orders_t orders;
  logic::upkeep_enemy(*enemy, orders, partner.get());
  ASSERT_EQ(Kinds(orders), std::vector<std::string>{"on_enemy"});
  const auto& start = dynamic_cast<const act::on_enemy_t&>(*orders.front());
  EXPECT_EQ(start.units, (std::vector<std::int32_t>{enemy->serial, partner->serial}));
  EXPECT_FALSE(enemy->get_ai()->started);
  orders.clear();
  logic::upkeep_valet(*companion, orders, nullptr, true);
  EXPECT_TRUE(orders.empty());
  EXPECT_FALSE(companion->get_ai()->started);
}

TEST_F(NpcUpkeepTest, ACompanionRegeneratesInItsFullUpkeepWhileThePlayerHasTp) {
  struct Case {
    const char* name;
    bool full;
    bool seen;
    std::int32_t tp;
    std::int32_t regenerated;
  };
  // One whole point is 10000, so taking it out leaves 0, and the 4975 in the first case is what
  // this upkeep adds while TP remains. The last two cases take nothing out, and their 0 is not
  // read.
  const std::vector<Case> cases = {
      {"full, while TP lasts", true, true, 5, 4975},
      {"full, TP 0", true, true, 0, 0},
      {"full, first upkeep", true, false, 5, 0},
      {"HP only", false, true, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    auto companion = Companion({2, 2}, 1);
    companion->get_ai()->cooldown_turns = 3;
    companion->get_ai()->started = c.seen;
    Give(*companion, kShort, 0.5);
    Give(*companion, kPoison, 5.0);
    companion->general = 10000;  // one whole point waiting
    unit::set_player_tp(c.tp);
    companion->get_ai()->move_rng.set_state(0x1234);
    const auto move = companion->get_ai()->move_rng.state();
    act::orders_t orders;
    logic::upkeep_valet(*companion, orders, nullptr, c.full);
    // Taking out the waiting point needs both the full mode and an AI that has already started.
    // Then HP goes 50 + 1 - 2 = 49; otherwise the poison alone leaves 48.
    const bool takes_out = c.full && c.seen;
    EXPECT_EQ(companion->general, takes_out ? c.regenerated : 10000);
    EXPECT_DOUBLE_EQ(companion->raw_hp, takes_out ? 49.0 : 48.0);
    // Ageing and the AI reset depend on the full mode alone, so they also happen in the
    // companion's first upkeep, where no point is taken out.
    EXPECT_EQ(companion->has_condition(kShort), !c.full) << "ageing";
    EXPECT_EQ(companion->get_ai()->move_rng.state() != move, c.full) << "AI reset";
    // Unlike an enemy's, the companion's countdown stays at 3 in both modes.
    EXPECT_EQ(companion->get_ai()->cooldown_turns, 3);
  }
}

TEST_F(NpcUpkeepTest, AnEnemyKilledByItsUpkeepLeavesTheFloor) {
  Begin();
  // Without gear the enemy cannot fall asleep, which would make the poison wait. Its loss of 2 is
  // more than the 1 HP set below.
  auto enemy = Enemy({1, 1}, 0);
  enemy->raw_hp = 1.0;
  Give(*enemy, kPoison, 5.0);
  act::orders_t orders;
  logic::upkeep_enemy(*enemy, orders, nullptr);
  EXPECT_LT(enemy->raw_hp, 1.0);
  // The upkeep removes the unit from the system by itself; the local shared pointer keeps the
  // object readable for these checks.
  EXPECT_EQ(current_system()->units.count(enemy->serial), 0u);
  EXPECT_TRUE(Has(orders, "dead_anime")) << ::testing::PrintToString(Kinds(orders));
}

}  // namespace
