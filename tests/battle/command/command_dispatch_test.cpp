/*
 * Sends key messages through the node's own input pass and checks what comes of them: steps, the
 * manual, the diagonal guide and the binding entries. A test first brings the node to its command
 * wait, then changes keys with Key and runs Pass, which polls and hands the input to the node. A
 * key stays down across passes until it is released, and time moves only through Advance. Results
 * are read from steps_, the play log and the node's fields.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/command/command_actions.h"
#include "battle/command/command_dispatch.h"
#include "battle/core/lifecycle.h"
#include "battle/core/recording_view.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/player.h"
#include "data/keys/key_config.h"
#include "device/input/input_binding_stack.h"
#include "tests/battle/command/command_input_fixture.h"
#include "tests/support/idle_turn_logic.h"

namespace command_dispatch_test {

using namespace command_test;

constexpr std::uint32_t kF2 = 0x71;
constexpr std::uint32_t kDown = 0x28;

class CommandDispatchTest : public command_test::CommandInputTest {
 protected:
  // The command actions need the player unit itself: a player at (3, 1) and the node waiting.
  void PlayerWaiting() {
    // args.info is a raw pointer, so infos_ has to own the record while the unit exists. Holding
    // it by unique_ptr keeps its address fixed when the vector grows.
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(0x21000001)));
    velkor::battle::unit::object_args_t args;
    args.owner = system_;
    args.serial = velkor::battle::unit::take_serial(*system_->next_serial);
    args.info = infos_.back().get();
    args.cell = {3, 1};
    args.type = 1;
    auto player = std::make_shared<velkor::battle::unit::player_unit_t>(args);
    system_->units[player->serial] = player;
    MakeNode();
    Settle();
    node_->run_win_flow(state_);
    ASSERT_TRUE(node_->command_wait);
  }
  // Holds an arrow key past the first step's gate, then lets it go.
  void HoldArrow(std::uint32_t key) {
    // The first pass sees the key go down, the second runs 0.06 s later with the gate passed, and
    // the pass after the release lets the next arrow start as a new press.
    Key(key, true);
    Pass();
    Advance(0.06);
    Pass();
    Key(key, false);
    Pass();
  }
  // Counts over the whole play log, so the number grows from press to press and is not reset when
  // a box closes.
  std::size_t ManualsOpened() {
    std::size_t opened = 0;
    for (const auto& command : View().play_log) opened += command.operation == "manual" ? 1 : 0;
    return opened;
  }
};

TEST_F(CommandDispatchTest, AHeldArrowKeyStepsThePlayerThroughTheNodesPassOnceItsGateHasPassed) {
  PlayerWaiting();
  // Echoing the direction permits every step; without a rule the fixture answers -1.
  step_rule_ = [](std::int32_t direction) { return direction; };
  velkor::battle::install_player_checks({[](velkor::battle::unit::unit_t&) { return true; }, {}});
  Key(kRight, true);
  Pass();
  EXPECT_TRUE(steps_.empty());
  Advance(0.06);
  Pass();
  // Removed before the assertion, because a failed ASSERT leaves the test at once and the check
  // would stay installed.
  velkor::battle::install_player_checks({});
  ASSERT_EQ(steps_.size(), 1u);
  EXPECT_EQ(node_->last_command, 1);
  EXPECT_FALSE(node_->command_wait);
  EXPECT_TRUE(velkor::battle::save_pending());
}

TEST_F(CommandDispatchTest, TheRulesOwnStepAndMoveChecksLetAnArrowStepOntoFloorButNotIntoAWall) {
  // A corridor end: walls to the left, above and below the player at (3, 1).
  LoadFloor({"########", "###....#", "########"});
  // This replaces the turn logic from SetUp, including its player_step_direction, while step_move
  // still only records. The map thus decides: the cells at (2, 1), (3, 0) and (3, 2) are walls,
  // and (4, 1) is floor.
  velkor::battle::turn_logic_t logic;  // the step direction stays the rules' own
  logic.step_move = [this](velkor::battle::system_t&, velkor::battle::unit::unit_t&, std::int32_t direction,
                           bool) {
    steps_.push_back(direction);
    return velkor::battle::act::orders_t{};
  };
  velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  velkor::battle::install_player_checks({});  // the default move and attack checks
  PlayerWaiting();
  for (const std::uint32_t wall : {kLeft, kUp, kDown}) {
    SCOPED_TRACE(wall);
    HoldArrow(wall);
    EXPECT_TRUE(steps_.empty());
    ASSERT_TRUE(node_->command_wait);
  }
  EXPECT_TRUE(View().open_boxes.empty()) << "a wall is no refused step: nothing is said";
  HoldArrow(kRight);
  EXPECT_EQ(steps_, std::vector<std::int32_t>{2});
}

TEST_F(CommandDispatchTest, F2AtTheCommandWaitOpensTheManualOncePerPress) {
  Waiting();
  Key(kF2, true);
  Pass();
  EXPECT_EQ(ManualsOpened(), 1u);
  EXPECT_TRUE(node_->is_busy());
  EXPECT_FALSE(node_->menu_latch);
  // Closing the manual and returning to the wait while F2 is still down separates a held key from
  // a new press.
  View().open_boxes.clear();
  node_->run_win_flow(state_);
  ASSERT_TRUE(node_->command_wait);
  Pass();
  EXPECT_EQ(ManualsOpened(), 1u) << "a held key opens it once";
  Key(kF2, false);
  Pass();
  Key(kF2, true);
  Pass();
  EXPECT_EQ(ManualsOpened(), 2u);
}

TEST_F(CommandDispatchTest, TheDiagonalGuideLivesWhileTheLockIsHeldAtTheCommandWait) {
  Waiting();
  Key(kShift, true);
  Pass();
  ASSERT_NE(node_->diagonal_overlay, nullptr);
  // Kept to compare pointers, so the next pass must reuse the overlay and not build an equal one.
  const auto first = node_->diagonal_overlay;
  Pass();
  EXPECT_EQ(node_->diagonal_overlay, first);
  Key(kShift, false);
  Pass();
  EXPECT_EQ(node_->diagonal_overlay, nullptr);
}

TEST_F(CommandDispatchTest, TheNodeHoldsItsBindingEntriesOnlyWhileItsProcessIsOnTop) {
  Waiting();
  Pass();
  EXPECT_NE(node_->skip_binding_entry, 0u);
  EXPECT_NE(node_->dir_binding_entry, 0u);
  EXPECT_NE(node_->pad_binding_entry, 0u);
  EXPECT_EQ(velkor::input_info::direction_bindings().active(),
            &velkor::data::KEYCFG::instance().direction_sets()[0]);
  state_.topmost = false;
  Pass();
  EXPECT_EQ(node_->skip_binding_entry, 0u);
  EXPECT_EQ(velkor::input_info::skip_bindings().active(), nullptr);
  state_.topmost = true;
  Pass();
  EXPECT_NE(velkor::input_info::skip_bindings().active(), nullptr);
  // Copied first because unregistering sets the field to 0, and the id is still needed to search
  // the stack.
  const std::uint32_t entry = node_->dir_binding_entry;
  node_->unregister_bindings();
  EXPECT_EQ(node_->dir_binding_entry, 0u);
  for (const auto& stacked : velkor::input_info::direction_bindings().entries())
    EXPECT_NE(static_cast<std::uint32_t>(stacked.id), entry);
}

}  // namespace command_dispatch_test
