// The post-move dispatch with its results 1, 0 and -1, the awareness refresh over the aware list,
// the action forms of the sight callbacks, and the marker refresh played on the battle view.
#include "battle/sight/sight_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/core/recording_view.h"
#include "battle/logic/execution/execution_targets.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle/main/turn_logic.h"
#include "battle/sight/player_sight.h"
#include "battle/sight/sight_callbacks.h"
#include "battle/sight/sight_wiring.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_step.h"
#include "tests/battle/sight/sight_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace sight_dispatch_test {

using namespace velkor::battle;
using sight_test::Cell;

// Checks the sight code through its outer entry points: the dispatch after a move, writing either
// orders or an action, then the marker refresh, the installed hooks and a whole turn step. A
// dispatch answers 1 when the player is among the moved units, -1 when only others moved and the
// present player's reactions were not asked for, and 0 in the other cases tested. Units stand on
// their new cells before a dispatch, and the moved list pairs each with the cell it left. The
// later fixtures put back the turn logic, arrival hook and turn services they saved.
class SightDispatchTest : public sight_test::SightTest {};

TEST_F(SightDispatchTest, APlayerAmongTheMovedUnitsGetsItsSightAfterEveryFollowUpAndAnswers1) {
  Player(5, 1);
  auto enemy = Enemy(7, 1);
  act::orders_t orders;
  const std::int32_t result =
      sight::dispatch_sight({{player_.get(), Cell(4, 1)}, {enemy.get(), Cell(8, 1)}}, orders, false, true);
  EXPECT_EQ(result, 1);
  // The player comes first in the moved list, yet both units must end with their new cell at the
  // front of their own history.
  EXPECT_EQ(Pc().history.front(), static_cast<logic::cell_t>(Cell(5, 1)));
  EXPECT_EQ(enemy->get_controller().history.front(), static_cast<logic::cell_t>(Cell(7, 1)));
  EXPECT_TRUE(Pc().sight) << "the player's sight ran";
}

TEST_F(SightDispatchTest, OnlyComputerControlledUnitsMovedAnswers0WithoutAPlayerAndMinus1WithoutReactions) {
  struct case_t {
    const char* name;
    bool player;
    bool reactions;
    std::int32_t result;
    bool sight_ran;
  } cases[] = {
      {"no player in the battle", false, true, 0, false},
      {"reactions asked", true, true, 0, true},
      {"reactions left for later", true, false, -1, false},
  };
  for (const case_t& c : cases) {
    if (c.player) Player(5, 1);
    auto enemy = Enemy(10, 1);
    act::orders_t orders;
    // The result can't tell the first two rows apart, since both answer 0. The sight hole shows
    // whether the player's sight ran in the second.
    EXPECT_EQ(sight::dispatch_sight({{enemy.get(), Cell(11, 1)}}, orders, false, c.reactions), c.result)
        << c.name;
    // The first row has no player, so there is no sight state to read and no unit to remove.
    if (c.player) {
      EXPECT_EQ(static_cast<bool>(Pc().sight), c.sight_ran) << c.name;
      system_->units.erase(player_->serial);
    }
    system_->units.erase(enemy->serial);
  }
  act::orders_t orders;
  EXPECT_EQ(sight::dispatch_sight({}, orders, false, true), 0) << "nothing moved";
}

TEST_F(SightDispatchTest, IntoAnActionAMovedPlayerSideUnitAlertsEveryEnemyFirst) {
  Player(5, 1);
  auto enemy = Enemy(10, 1);
  act::action_t action;
  EXPECT_EQ(sight::dispatch_sight_with_callbacks({{player_.get(), Cell(4, 1)}}, action, false, true), 1);
  EXPECT_TRUE(enemy->get_ai()->alerted);
  EXPECT_FALSE(action.log_suborders.empty()) << "the sight's changes went into the action";
  // Reset by hand, because the flag left by the player's move would hide whether the enemy's move
  // sets it.
  enemy->get_ai()->alerted = false;
  EXPECT_EQ(sight::dispatch_sight_with_callbacks({{enemy.get(), Cell(11, 1)}}, action, false, false), -1);
  EXPECT_FALSE(enemy->get_ai()->alerted) << "an enemy's move alerts nobody";
}

// The dispatch runs after every step of every turn: once warm, a step that changes nothing in
// view hands its callbacks on in place and allocates nothing.
TEST_F(SightDispatchTest, AWarmDispatchThatChangesNothingInViewAllocatesNothing) {
  struct case_t {
    const char* name;
    bool player;
    bool into_action;
    std::int32_t result;
  } cases[] = {
      {"the player's step in the corridor, as orders", true, false, 1},
      {"the player's step in the corridor, into an action", true, true, 1},
      {"an enemy's step with no player to see it, into an action", false, true, 0},
  };
  for (const case_t& c : cases) {
    // Holds the unit for the whole row, as the moved list carries just a raw pointer to it.
    std::shared_ptr<unit::unit_t> mover;
    if (c.player)
      mover = Player(6, 1);
    else
      mover = Enemy(11, 1);
    // Built before the counting starts, so the list's own storage isn't charged to the dispatch.
    const sight::moved_cells_t moved{{mover.get(), c.player ? Cell(5, 1) : Cell(10, 1)}};
    const auto dispatch = [&](act::orders_t& orders, act::action_t& action) {
      return c.into_action ? sight::dispatch_sight_with_callbacks(moved, action, false, true)
                           : sight::dispatch_sight(moved, orders, false, true);
    };
    // The cold run opens the sight hole and does any first-time allocation. It writes to its own
    // containers, which keeps those changes out of the checks on the warm run.
    act::orders_t cold_orders;
    act::action_t cold_action;
    EXPECT_EQ(dispatch(cold_orders, cold_action), c.result) << c.name;
    // Fresh and empty, so whatever the warm run appends is visible in the checks below.
    act::orders_t orders;
    act::action_t action;
    std::int32_t result = 0;
    {
      // Counting starts here, and the count is read right after the dispatch, so the call under
      // test is all that lies between.
      const test_support::AllocationCount count;
      result = dispatch(orders, action);
      EXPECT_EQ(count.count(), 0) << c.name;
    }
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_TRUE(orders.empty()) << c.name;
    EXPECT_TRUE(action.log_suborders.empty()) << c.name;
    EXPECT_EQ(mover->get_controller().history.front(), static_cast<logic::cell_t>(Cell(c.player ? 6 : 11, 1)))
        << c.name << ": the step was still recorded";
    if (c.player) {
      EXPECT_TRUE(Pc().sight) << c.name << ": the corridor's sight hole stays";
    }
    system_->units.erase(mover->serial);
  }
}

TEST_F(SightDispatchTest, AnAwarenessListOfExpiredEntriesEndsEmpty) {
  // The list is reached through a static function and outlives a single test, so entries from
  // earlier tests are dropped first.
  auto& listed = unit::npc_unit_t::aware_npcs();
  listed.clear();
  for (std::int32_t n = 0; n < 3; ++n) listed.push_back(Enemy(1 + n, 0));
  // A second owner for the first enemy. The other two will have none besides the list once the
  // system lets go of them.
  std::shared_ptr<unit::unit_t> kept = listed.front();
  // This takes away the system's ownership and so decides which entries count as expired. The
  // player has to be placed afterwards, or it would be removed as well.
  system_->units.clear();
  auto player = Player(1, 1);
  act::action_t action;
  logic::refresh_npc_awareness(action, *player);
  EXPECT_EQ(listed, (std::vector<std::shared_ptr<unit::unit_t>>{kept}))
      << "only the unit still held elsewhere";
  // Now the list is the last owner of the remaining enemy too, so the next refresh drops it.
  kept.reset();
  logic::refresh_npc_awareness(action, *player);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(action.log_suborders.empty());
}

TEST_F(SightDispatchTest, TheActionFormsOfTheCallbacksAppendSuborders) {
  Player(1, 1);
  act::action_t action;
  // The function returns a callback bound to the action, and the second pair of parentheses calls
  // it at once. The action must therefore outlive any callback that is kept.
  sight::scope_into_action(action)(*player_, 3, nullptr, true);
  sight::sense_aura_into_action(action, *player_)(true);
  // An assertion that ends the test on failure, since the lines below index both suborders.
  ASSERT_EQ(action.log_suborders.size(), 2u);
  const auto& scope = dynamic_cast<const act::scope_so&>(*action.log_suborders[0]);
  EXPECT_EQ(scope.value, 3);
  // The suborder refers to the counter weakly, and a reference made from a null pointer counts as
  // expired.
  EXPECT_TRUE(scope.counter.expired()) << "an empty counter leaves the reference empty";
  EXPECT_EQ(scope.flag, 1);
  const auto& aura = dynamic_cast<const act::change_aura_so&>(*action.log_suborders[1]);
  EXPECT_EQ(aura.serial, player_->serial);
  EXPECT_EQ(aura.aura_kind, 2);
  EXPECT_TRUE(aura.on);
}

TEST_F(SightDispatchTest, TheMarkerRefreshPlaysTheSightAndAChangedMarkerWordAtOnce) {
  Player(6, 1);
  auto* view = dynamic_cast<velkor::Interface::recording_view_t*>(system_->view.get());
  ASSERT_NE(view, nullptr);
  (*system_->conditions.values)[4] = 0x40;
  system_->conditions.update();
  // Entries before this index belong to the set-up and are left out of the checks.
  const std::size_t before = view->play_log.size();
  sight::refresh_markers(*player_);
  // The marker order's commands run when the view's queues reach them.
  for (int frame = 0; frame < 4; ++frame) {
    // Both queues are driven for four frames, so that commands waiting for a later frame have also
    // reached the log.
    view->first_driver().drive(0.0);
    view->second_driver().drive(0.0);
  }
  std::vector<std::string> played;
  for (std::size_t i = before; i < view->play_log.size(); ++i) played.push_back(view->play_log[i].operation);
  EXPECT_NE(std::find(played.begin(), played.end(), "show_scope"), played.end()) << "the corridor's sight hole";
  ASSERT_FALSE(played.empty());
  EXPECT_NE(std::find(played.begin(), played.end(), "update_markers"), played.end())
      << "the marker order stores the word and refreshes the markers";
  EXPECT_EQ(std::find(played.begin(), played.end(), "log"), played.end()) << "a marker refresh writes no line";
  // The word started as 0x40 and the player's value is 0, so the first refresh had a difference to
  // store and show.
  EXPECT_EQ((*system_->conditions.values)[4], 0u) << "the player's marker value (no passive 16)";
  const std::size_t again = view->play_log.size();
  // The stored word already equals the player's value, so this refresh finds nothing to change.
  // The queues are driven again so that a late marker update would still be caught.
  sight::refresh_markers(*player_);
  for (int frame = 0; frame < 4; ++frame) {
    view->first_driver().drive(0.0);
    view->second_driver().drive(0.0);
  }
  for (std::size_t i = again; i < view->play_log.size(); ++i)
    EXPECT_NE(view->play_log[i].operation, "update_markers") << "an unchanged word makes no marker update";
}

}  // namespace sight_dispatch_test

namespace sight_wiring_test {

using namespace velkor::battle;

// The members below copy the turn logic and the arrival hook when the fixture is constructed,
// which is before the test body installs anything. TearDown writes them back before the base class
// tears down, so later tests find what was there before.
class SightWiringTest : public sight_test::SightTest {
 protected:
  void TearDown() override {
    install_turn_logic(saved_logic_);
    logic::update_sight_for_unit() = saved_arrival_;
    SightTest::TearDown();
  }
  turn_logic_t saved_logic_ = turn_logic();
  logic::arrival_sight_t saved_arrival_ = logic::update_sight_for_unit();
};

TEST_F(SightWiringTest, TheInstalledHooksRunTheSightCode) {
  // Must come first: the calls below go through the hooks and reach the sight code only once it is
  // installed.
  sight::install_sight();
  Player(6, 1);
  EXPECT_FALSE(turn_logic().update_sight(*system_, *player_).empty()) << "the set-up's end shows the sight";
  ASSERT_TRUE(Pc().sight);

  auto sensing = Enemy(2, 1, sight_test::kSensingRace);
  const auto& aura = logic::rule_hooks().update_aura79_state;
  // The hook answers with the new state when it changed and with an empty optional when it didn't.
  // Nothing lies under the enemy, so the first call yields false.
  EXPECT_EQ(aura(*sensing, sensing->get_controller(), true), std::optional<bool>(false));
  EXPECT_EQ(aura(*sensing, sensing->get_controller(), true), std::nullopt) << "unchanged";

  auto arrived = Enemy(12, 1);
  logic::pending_view_changes_t pending(Pc().seen);
  // The hook takes the bare value of the sight hole and collects its changes in pending instead of
  // an order list. From (6, 1) the unit at x = 12 is six cells away.
  logic::update_sight_for_unit()(pending, *player_, Pc().sight.get(), *arrived);
  ASSERT_EQ(pending.hides.size(), 1u) << "a unit arriving out of sight is hidden";
  EXPECT_EQ(std::get<0>(pending.hides.front()), arrived->serial);
  // The unit counts as hidden straight after the hook ran, before pending is made into orders.
  EXPECT_FALSE(logic::rule_hooks().is_shown(*arrived)) << "the rules' lines about it stay unsaid";
  EXPECT_TRUE(logic::rule_hooks().is_shown(*player_));
}

}  // namespace sight_wiring_test

namespace sight_turn_test {

using namespace velkor::battle;
using sight_test::Cell;

// The saved copy is taken at construction, before the test replaces a service, and TearDown puts
// it back so that the replacement doesn't reach later tests.
class SightTurnTest : public sight_test::SightTest {
 protected:
  void TearDown() override {
    turn::install_turn_services(saved_services_);
    SightTest::TearDown();
  }
  turn::turn_services_t saved_services_ = turn::turn_services();
};

TEST_F(SightTurnTest, ThePlayersStepIntoARoomDuringATurnGivesUpTheSightHoleAndShowsTheRoom) {
  // The NPC call just returns 0 here, which leaves the player's own step as the move under test.
  turn::turn_services().run_npc_turn = [](const turn::npc_call_t&) { return 0; };
  Player(8, 1);
  auto enemy = Enemy(11, 1);
  act::orders_t before;
  // Opens the hole at (8, 1), from where the enemy at x = 11 is out of sight. The asserts below
  // confirm this start, without which the final checks would prove nothing.
  sight::update_sight(before, *player_, Cell(8, 1), Cell(7, 1), false, false);
  ASSERT_TRUE(Pc().sight);
  ASSERT_TRUE(enemy->attachment) << "hidden from the corridor";
  // The callback moves the player and reports success but touches no sight state. The lost hole,
  // the shown enemy and the new history entry must therefore come from step_turn itself.
  const act::orders_t orders = turn::step_turn(
      *player_,
      [this](act::orders_t&, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) {
        MoveTo(*player_, 9, 1);
        return true;
      },
      false, false);
  EXPECT_FALSE(Pc().sight);
  EXPECT_FALSE(enemy->attachment) << "shown in the room";
  EXPECT_EQ(Pc().history.front(), static_cast<logic::cell_t>(Cell(9, 1)));
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  // The hole given up on entering the room leaves through a discard in the orders the turn step
  // returns.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "discard"), kinds.end());
}

}  // namespace sight_turn_test
