// The floor-wide timers of the player's turn end: the time stop and the loss count down, the
// periodic traps are planned and scheduled, and the darkness ends once no unit keeps it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/core/system.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;

// Owners of rows in btPassive; a unit gains the passives when a test calls AddPassivesOf with the
// owner. Two trap owners let one player hold two entries with different intervals.
constexpr std::int32_t kDarkOwner = 0x21000a10;
constexpr std::int32_t kFirstTrapOwner = 0x21000a20;
constexpr std::int32_t kSecondTrapOwner = 0x21000a21;

// Names in queue order, so a single comparison checks how many orders there are, which ones, and
// their sequence.
std::vector<std::string> Kinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

// Both steps throw on a mismatch, at() for a missing order and the reference cast for one without
// addressing fields, so a wrong queue fails the test instead of reading bad memory.
const act::toppable_t& Top(const act::orders_t& orders, std::size_t index) {
  return dynamic_cast<const act::toppable_t&>(*orders.at(index));
}

// A passive-14 entry: interval, traps per activation, the most traps on the floor.
velkor::info::passiveinf_t TrapPassive(std::int32_t owner, std::int32_t interval, std::int32_t count,
                                       std::int32_t cap) {
  // The interval goes in through the helper, while count and cap are written by byte offset, 20
  // and 24, as four bytes each. A change of the record's layout has to be followed here.
  auto record = game_tables::Passive(owner, 14, interval);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, &count, 4);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 24, &cap, 4);
  return record;
}

class FloorTimersTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The next trap turn is kept in the dungeon state, not in the fixture, so it is saved before a
    // test and written back after it; otherwise a schedule could carry over into the next test.
    saved_trap_turn_ = velkor::data::next_trap_turn(velkor::data::dungeon_state());
  }
  void TearDown() override {
    velkor::data::next_trap_turn(velkor::data::dungeon_state_for_write()) = saved_trap_turn_;
    rules_test::RulesTest::TearDown();
  }
  static std::int32_t TrapTurn() { return velkor::data::next_trap_turn(velkor::data::dungeon_state()); }
  using unit_pair_t =
      std::pair<std::shared_ptr<battle_test::TestUnit>, std::shared_ptr<battle_test::TestUnit>>;
  // A dark floor with a unit of each side: the enemy holds passive 131, with 2 keepers both do.
  unit_pair_t DarkFloor(std::int32_t keepers) {
    // The row has to be in the table before AddPassivesOf looks for its owner below.
    Write("btPassive", std::vector{game_tables::Passive(kDarkOwner, 131)});
    system_t& system = Start();
    unit_pair_t units{Place({0, 0}, 0x0001), Place({2, 0}, 0x0100)};
    // The enemy is the second of the pair and holds the passive in both setups; the player joins
    // only when keepers is above 1.
    units.second->AddPassivesOf(kDarkOwner);
    if (keepers > 1) units.first->AddPassivesOf(kDarkOwner);
    // Darkness is running while this pointer is set, whatever the level in it.
    system.conditions.dkfh = std::make_unique<float>(0.5f);
    return units;
  }

  std::int32_t saved_trap_turn_ = 0;
};

// A state with n turns ends on the n-th call. With 3 turns, the first two calls only count and
// queue nothing, and the third clears the state and queues both orders.
TEST_F(FloorTimersTest, TheTimeStopAndTheLossEndAtTheUpkeepTheirTurnsRunOut) {
  struct Case {
    bool world;
    std::int32_t turns;
    bool partner;
  };
  const Case cases[] = {{true, 1, false}, {true, 3, true}, {false, 1, true}, {false, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.world ? "world " : "loss ") + std::to_string(c.turns));
    system_t& system = Start();
    auto player = Place({0, 0}, 0x0001);
    auto partner = Place({1, 0}, 0x0100);
    // Null is a valid addressee: the orders then carry subject 0 instead of a serial.
    const unit::unit_t* addressed = c.partner ? partner.get() : nullptr;
    if (c.world) system.conditions.stw.reset(new combined_flags_t::stw_t{c.turns, {}});
    else system.conditions.loss = std::make_unique<std::int32_t>(c.turns);
    act::orders_t orders;
    for (std::int32_t upkeep = 1; upkeep <= c.turns; ++upkeep) {
      // Checked before the call, so it covers the calls up to the last one, which is the only one
      // allowed to queue.
      EXPECT_TRUE(orders.empty()) << "nothing before upkeep " << upkeep;
      if (c.world) logic::count_down_world(*player, orders, addressed);
      else logic::count_down_loss(*player, orders, addressed);
    }
    EXPECT_FALSE(system.conditions.stw);
    EXPECT_FALSE(system.conditions.loss);
    // The display order has to come first and the text line after it.
    ASSERT_EQ(Kinds(orders), (std::vector<std::string>{c.world ? "restore_the_world" : "show_loss", "log"}));
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(Top(orders, i).subject, c.partner ? partner->serial : 0);
      EXPECT_TRUE(Top(orders, i).units.empty());
    }
    act::orders_t after;
    // Both counters run on an ended state, so they have to accept a null condition and leave the
    // queue untouched.
    logic::count_down_world(*player, after, addressed);
    logic::count_down_loss(*player, after, addressed);
    EXPECT_TRUE(after.empty()) << "an ended state is not counted again";
    EndBattle();
  }
}

// Entries are planned one after another against a shared total. In the first case the first entry
// has room 3 - 1 = 2 and takes 2; the second then sees 3 of 3 and places none, but its interval of
// 3 still beats 5.
TEST_F(FloorTimersTest, EachTrapEntryPlacesWithinItsCapAndTheShortestIntervalWins) {
  struct Case {
    const char* name;
    std::vector<velkor::info::passiveinf_t> entries;
    // Handed to the planner as a number, so no trap has to be laid for these cases.
    std::int32_t on_floor;
    std::int32_t to_place;
    std::int32_t interval;
  };
  const std::vector<Case> cases = {
      {"the second entry finds no room",
       {TrapPassive(kFirstTrapOwner, 5, 2, 3), TrapPassive(kSecondTrapOwner, 3, 2, 3)}, 1, 2, 3},
      {"the room, not the count", {TrapPassive(kFirstTrapOwner, 4, 3, 4)}, 2, 2, 4},
      {"a full floor places nothing", {TrapPassive(kFirstTrapOwner, 2, 1, 2)}, 2, 0, 2},
      {"a zero interval is kept for the schedule", {TrapPassive(kFirstTrapOwner, 0, 1, 5)}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("btPassive", c.entries);
    Start();
    auto player = Place({0, 0}, 0x0001);
    player->AddPassivesOf(kFirstTrapOwner);
    // Several cases have no row for this owner, and the call then adds nothing.
    player->AddPassivesOf(kSecondTrapOwner);
    const logic::periodic_traps_t plan = logic::plan_periodic_traps(*player, c.on_floor);
    // The smaller of count and room is placed: with 2 on the floor and a cap of 4, a count of 3 is
    // cut to 2. A full floor gives 0, yet the interval is still reported so that the schedule can
    // go on.
    EXPECT_EQ(plan.to_place, c.to_place);
    EXPECT_EQ(plan.interval, c.interval);
    EndBattle();
  }
}

TEST_F(FloorTimersTest, TheTrapScheduleStartsEmptyPlacesWhenDueAndStopsWithThePassive) {
  Write("btPassive", std::vector{TrapPassive(kFirstTrapOwner, 3, 2, 3)});
  system_t& system = Start();
  // Only this trap counts against the cap of 3, so 2 places are open when the schedule comes due.
  LayTrap({3, 3}, 4);
  LayTrap({4, 3}, 5);  // not a trap of kind 4: not counted
  auto player = Place({0, 0}, 0x0001);
  auto partner = Place({1, 0}, 0x0100);
  player->AddPassivesOf(kFirstTrapOwner);
  // Zero means that nothing is scheduled. The first call then sets the player's turn plus the
  // interval, 5 + 3 = 8, and places nothing.
  velkor::data::next_trap_turn(velkor::data::dungeon_state_for_write()) = 0;
  system.turn.player_turns = 5;

  act::orders_t orders;
  logic::place_periodic_traps(*player, orders, nullptr);
  EXPECT_TRUE(orders.empty()) << "the first upkeep only schedules";
  EXPECT_EQ(TrapTurn(), 8);

  system.turn.player_turns = 7;
  logic::place_periodic_traps(*player, orders, nullptr);
  EXPECT_TRUE(orders.empty()) << "not due yet";
  EXPECT_EQ(TrapTurn(), 8);

  // Turn 9 is past the due turn 8, so the traps still come. The next date counts from the current
  // turn, 9 + 3 = 12, not from the missed one, which would give 11.
  system.turn.player_turns = 9;
  logic::place_periodic_traps(*player, orders, partner.get());
  ASSERT_EQ(Kinds(orders), std::vector<std::string>{"discard"});
  const auto& discard = dynamic_cast<const act::discard_t&>(*orders[0]);
  EXPECT_EQ(discard.subject, partner->serial);
  EXPECT_EQ(discard.objects.size(), 1u) << "the order holds the placements' cell";
  EXPECT_EQ(TrapTurn(), 12);

  // An empty table takes the passive away. The schedule returns to 0, so a player who regains the
  // passive waits a full interval again.
  player->table = std::make_shared<velkor::data::passive_table_t>();
  orders.clear();
  logic::place_periodic_traps(*player, orders, nullptr);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(TrapTurn(), 0) << "losing the passive drops the schedule";
}

// The player never held the passive here, yet the enemy's alone blocks both the order form and the
// suborder form.
TEST_F(FloorTimersTest, TheDarknessEndsOnlyWhenNoUnitOfEitherSideKeepsIt) {
  const auto [target, keeper] = DarkFloor(1);
  system_t& system = *current_system();

  act::orders_t orders;
  act::action_t action;
  logic::end_darkness(system, orders, target.get(), 1);
  logic::end_darkness_so(system, action);
  EXPECT_TRUE(orders.empty());
  EXPECT_TRUE(action.log_suborders.empty());
  EXPECT_TRUE(system.conditions.dkfh) << "an enemy still keeps the darkness";

  keeper->table = std::make_shared<velkor::data::passive_table_t>();
  // The last two arguments end up in the order as its subject and its barrier.
  logic::end_darkness(system, orders, target.get(), 1);
  EXPECT_FALSE(system.conditions.dkfh);
  ASSERT_EQ(Kinds(orders), std::vector<std::string>{"show_dark"});
  const auto& dark = dynamic_cast<const act::show_dark_t&>(*orders[0]);
  // Level 0 is what tells the display to drop the darkness.
  EXPECT_EQ(dark.level, 0.0f);
  EXPECT_EQ(dark.key, 1);
  EXPECT_EQ(dark.subject, target->serial);
  EXPECT_EQ(dark.barrier, 1);

  // Without darkness the call does nothing, even with a null target; the queue still holds just
  // the order from before.
  logic::end_darkness(system, orders, nullptr, 0);
  logic::end_darkness_so(system, action);
  EXPECT_EQ(orders.size(), 1u) << "no darkness, nothing to end";
  EXPECT_TRUE(action.log_suborders.empty());

  // Ending the darkness clears the pointer, so it has to be set again before each of the two calls
  // below.
  system.conditions.dkfh = std::make_unique<float>(0.5f);
  logic::end_darkness_so(system, action);
  ASSERT_EQ(action.log_suborders.size(), 1u);
  EXPECT_EQ(action.log_suborders[0]->kind(), "show_dark_so");
  act::log_t log(act::event_serial(), "");
  system.conditions.dkfh = std::make_unique<float>(0.5f);
  // For a log the suborder goes into its own list, suborders, instead of an action's
  // log_suborders.
  logic::end_darkness_so(system, log);
  ASSERT_EQ(log.suborders.size(), 1u);
  EXPECT_FALSE(system.conditions.dkfh);
}

TEST_F(FloorTimersTest, TheLastDarkUnitHiddenAfterItsDeathEndsTheDarkness) {
  const auto [first, second] = DarkFloor(2);
  system_t& system = *current_system();

  act::orders_t orders;
  // The dead unit leaves system.units before it is hidden, because the search for keepers runs
  // over the units still there; left in, its own passive would hold the darkness. The pair
  // returned by DarkFloor keeps the object alive for the call.
  system.units.erase(first->serial);
  logic::hide_dead_unit(orders, *first, 0);
  EXPECT_EQ(Kinds(orders), std::vector<std::string>{"dead_to_hide"}) << "the other still keeps it";
  system.units.erase(second->serial);
  logic::hide_dead_unit(orders, *second, 0);
  // The darkness ends after the last keeper has been hidden, so its order comes behind that unit's
  // own.
  EXPECT_EQ(Kinds(orders), (std::vector<std::string>{"dead_to_hide", "dead_to_hide", "show_dark"}));
  EXPECT_FALSE(system.conditions.dkfh);
}

}  // namespace
