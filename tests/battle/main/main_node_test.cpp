// The battle's top node: how it is made and joins the system, its debug lines, the ready and
// command-wait gates, the fast-forward factor and its removal once a result is decided.
#include "battle/main/main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/main/message_boxes.h"
#include "data/sections/latest_result.h"
#include "scene/debugdraw/debug_overlay.h"
#include "scene/driver/driver.h"
#include "tests/battle/lasting_node.h"
#include "tests/battle/main/main_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

using velkor::battle::main_t;
using velkor::battle::pick_t;
namespace suicider = velkor::suicider;

using battle_test::LastingNode;

// The tests here build the node through the fixture and then either read its state straight away
// or push single frames into it with input(state_). Whether a command wait opens depends on state
// spread over several objects: the turn counters and their stamp, the view's two command queues,
// the node's open boxes and cooldown, and the window flags in state_. A test therefore changes one
// of these at a time and calls input() again before it looks at ready or command_wait. Work pushed
// to the view stays pending until Drain() runs it.
class MainNodeLifeTest : public battle_test::MainNodeTest {
 protected:
  std::shared_ptr<main_t> Make() { return MakeNode(); }
  std::vector<std::string> DebugLines() {
    std::vector<std::string> lines;
    for (const auto& weak : system_->debug->implement_ptr->text_ptr->suppliers)
      if (auto supplier = weak.lock())
        if (const char* line = supplier->line(0)) lines.emplace_back(line);
    return lines;
  }
};

TEST_F(MainNodeLifeTest, ConstructionJoinsTheSystemAndDestructionReleasesTheDebugLines) {
  const std::size_t lines = DebugLines().size();
  const std::size_t owned = system_->owned->size();
  // The pointer returned by Make() is a temporary, so this weak pointer adds no owner. The strong
  // references that matter below are node_ and the system's list.
  std::weak_ptr<main_t> weak = Make();
  EXPECT_EQ(system_->owned->size(), owned + 1);
  EXPECT_EQ(node_->suicider::node_t::owner, system_->owned.get());
  EXPECT_EQ(DebugLines().size(), lines + 3);
  EXPECT_EQ(node_->pick->cell_x, pick_t::kNoCell);
  EXPECT_EQ(node_->pick->dir, -1);
  EXPECT_TRUE(std::isnan(node_->pick->angle));
  EXPECT_EQ(node_->buffered_click.value, -1);
  EXPECT_EQ(node_->buffered_key_a.time, std::numeric_limits<double>::lowest());

  // With the fixture's reference gone, the node lives on through the owned list alone, which is
  // what the next check relies on.
  node_.reset();
  ASSERT_FALSE(weak.expired()) << "the keep-alive list holds it";
  // The locked temporary keeps the node alive while suicide() takes it off the list. It dies at
  // the end of this statement, so expiry can be checked only from the next one on.
  ASSERT_TRUE(weak.lock()->suicide());
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(DebugLines().size(), lines) << "the suppliers went with the node";
}

TEST_F(MainNodeLifeTest, TheDebugLinesAreExact) {
  Make();
  pick_t& pick = *node_->pick;
  // A new pick has no position: the world and screen values print as NaN, the cell as the lowest
  // 32-bit integer, its index as -1 and direction -1 as Unknown. The missing cell prints unchanged
  // under grid too, without the border being subtracted.
  EXPECT_EQ(node_->cursor_text(), "OffScreen world(nan,nan,nan) screen(nan,nan)");
  EXPECT_EQ(node_->cell_text(),
            "grid(-2147483648,-2147483648) internal(-2147483648,-2147483648:-1) offset(0,0) dir(Unknown) turn(1:1:0)");
  pick.usable = true;
  pick.hit[0] = 1.5f;
  pick.hit[1] = 0.0f;
  pick.hit[2] = -2.25f;
  pick.screen_x = 320.0f;
  pick.screen_y = 240.5f;
  EXPECT_EQ(node_->cursor_text(), "on screen world(1.5,0,-2.25) screen(320,240.5)");
  // The prefix has three forms: OffScreen for a new pick, lower-case "on screen" when it is
  // usable, and "On Screen" once it is captured as well.
  pick.captured = true;
  EXPECT_EQ(node_->cursor_text().substr(0, 10), "On Screen ");

  pick.grid_x = 3.25f;
  pick.grid_z = 2.5f;
  pick.offset_x = 1.25f;
  pick.offset_z = -0.5f;
  pick.angle = 1.5707964f;
  // The grid values are the internal ones less 2: 3.25 gives 1.25 and 2.5 gives 0.5. The index
  // uses the whole cell on a floor 8 wide, 3 + 2 * 8 = 19, and the angle of 1.5707964 radians
  // prints as 90 degrees.
  EXPECT_EQ(node_->position_text(), "grid(1.25,0.5) internal(3.25,2.5:19) offset(1.25,-0.5) dir(90)");

  pick.cell_x = 3;
  pick.cell_z = 2;
  pick.offset_cell_x = 1;
  pick.offset_cell_z = -1;
  // 9 has no direction name and prints as a number, while 2 below prints as East.
  pick.dir = 9;
  system_->turn.turn_count = 12;
  system_->turn.step_count = 14;
  system_->turn.player_turns = 7;
  EXPECT_EQ(node_->cell_text(), "grid(1,0) internal(3,2:19) offset(1,-1) dir(9) turn(12:14:7)");
  pick.dir = 2;
  // Extra turns are appended to the player's turns as "-3"; at zero the suffix is left out, as the
  // line before shows.
  system_->turn.extra_turns = 3;
  EXPECT_EQ(node_->cell_text(), "grid(1,0) internal(3,2:19) offset(1,-1) dir(East) turn(12:14:7-3)");
  // Column 40 lies outside the floor, so the index becomes -1, while the grid column is still
  // computed as 40 - 2 = 38.
  pick.cell_x = 40;
  EXPECT_EQ(node_->cell_text().substr(0, 30), "grid(38,0) internal(40,2:-1) o");
}

TEST_F(MainNodeLifeTest, AnOpenBoxOrAPendingScenarioRequestDiscardsTheBufferedPresses) {
  Make();
  // Refills both buffers, because a discard resets their values and each of the two causes needs
  // presses to discard.
  auto fill = [this] {
    node_->buffered_click = {2.5, 17, true, false};
    node_->buffered_shortcut = {3.0, 4, true, true};
    node_->input_buffered = true;
  };
  fill();
  node_->input(state_);
  EXPECT_TRUE(node_->input_buffered) << "nothing holds the battle: the presses stay";

  auto box = std::make_shared<int>(0);
  // The node does not keep the box alive. The box counts as open for as long as the test holds its
  // pointer, and resetting that pointer closes it.
  node_->message_boxes.push_back(box);
  node_->input(state_);
  EXPECT_FALSE(node_->input_buffered);
  EXPECT_EQ(node_->buffered_click.value, -1);
  EXPECT_EQ(node_->buffered_click.time, 2.5) << "the times stay";
  EXPECT_EQ(node_->buffered_shortcut.value, 0);
  EXPECT_FALSE(node_->buffered_shortcut.pressed);

  // The box has to be closed first, or it would discard the presses by itself and the pending step
  // would prove nothing.
  box.reset();
  fill();
  system_->steps.push_back({});
  node_->input(state_);
  EXPECT_FALSE(node_->input_buffered) << "a scenario request is pending";
  system_->steps.clear();
}

TEST_F(MainNodeLifeTest, TheCommandWaitNeedsASettledTurnAnIdleViewAndAPlayer) {
  Make();
  system_->turn.step_count = 2;  // ahead of the resolved count: the catching-up turn changes nothing
  state_.focused = false;
  node_->input(state_);
  EXPECT_FALSE(node_->command_wait) << "the stamp differs from the counters";
  state_.focused = true;
  // Both counters now stand at 1, so the phases have no turn to catch up on and can bring the
  // stamp level with them.
  system_->turn.step_count = 1;
  node_->input(state_);
  EXPECT_TRUE(node_->turn_settled()) << "the phases settled the stamp";
  EXPECT_TRUE(node_->ready);
  EXPECT_FALSE(node_->command_wait) << "no player";
  AddPlayer();
  system_->view->first_driver().push(std::make_shared<LastingNode>(2));
  node_->input(state_);
  EXPECT_FALSE(node_->ready) << "presentation runs";
  Drain();
  // A nonzero value set beforehand makes the reset visible when the wait begins.
  node_->last_command = 3;
  node_->input(state_);
  EXPECT_TRUE(node_->command_wait);
  EXPECT_EQ(node_->last_command, 0) << "reset when the wait begins";

  // A time far beyond the node's clock keeps the cooldown running until the test sets it back to
  // 0.
  node_->cooldown_until = 1e300;
  node_->input(state_);
  EXPECT_FALSE(node_->command_wait) << "the cooldown holds it back";
  node_->cooldown_until = 0.0;
  state_.active = false;
  node_->input(state_);
  EXPECT_FALSE(node_->command_wait) << "an inactive window";
  state_.active = true;
  auto box = std::make_shared<int>(0);
  node_->message_boxes.push_back(box);
  node_->input(state_);
  EXPECT_FALSE(node_->command_wait) << "an open box of the node";
  box.reset();
  node_->input(state_);
  EXPECT_TRUE(node_->command_wait) << "a closed box is pruned";
  EXPECT_TRUE(node_->message_boxes.empty());
}

TEST_F(MainNodeLifeTest, TheFastForwardFactorFallsToOneWhenTheNodeIsReady) {
  Make();
  EXPECT_EQ(system_->boost_factor(), 5.0);
  // The stamp holds the step count in word 0 and the turn count in word 1. Writing both settles
  // the turn by hand, leaving the queued presentation as the one thing that keeps the factor at 5.
  system_->turn.words[0] = system_->turn.step_count;
  system_->turn.words[1] = system_->turn.turn_count;
  system_->view->second_driver().push(std::make_shared<LastingNode>(2));
  EXPECT_EQ(system_->boost_factor(), 5.0) << "presentation runs";
  Drain();
  EXPECT_EQ(system_->boost_factor(), 1.0);
}

TEST_F(MainNodeLifeTest, ADecidedResultRemovesTheNodeOnlyDuringACommandWait) {
  AddPlayer();
  std::weak_ptr<main_t> weak = Make();
  // The fixture must let go of the node, or the weak pointer could not expire when the system
  // drops it.
  node_.reset();
  velkor::data::latest_result().result = 2;
  state_.active = false;
  weak.lock()->input(state_);
  ASSERT_FALSE(weak.expired()) << "no command wait: the window is inactive";
  EXPECT_FALSE(weak.lock()->undecided);
  state_.active = true;
  // The node is removed during its own input(); the locked temporary keeps it alive until the call
  // returns.
  weak.lock()->input(state_);
  EXPECT_TRUE(weak.expired());
}

TEST_F(MainNodeLifeTest, AFloorOfKindOneLogsItsNoticeAndWaitsForItsBox) {
  WriteTexts({{2, {{6, {"<d>Mind the floor."}}}}});
  system_->floor_state->mode_word = 0x00010005;
  AddPlayer({2, 1});
  Settle();
  std::vector<std::string> shown;
  auto box = std::make_shared<int>(0);
  // The hook has to be in place before Make(), because the notice is shown while the node is being
  // made. It captures locals by reference, so it is replaced with an empty one right afterwards.
  velkor::battle::install_notice_box([&](const std::string& text) {
    shown.push_back(text);
    return box;
  });
  Make();
  velkor::battle::install_notice_box({});
  Drain();
  EXPECT_EQ(Played(), std::vector<std::string>{"log:Mind the floor."});
  // The leading <d> tag reaches neither the log nor the box.
  EXPECT_EQ(shown, std::vector<std::string>{"Mind the floor."});
  node_->input(state_);
  EXPECT_FALSE(node_->command_wait) << "the notice is open";
  box.reset();
  node_->input(state_);
  EXPECT_TRUE(node_->command_wait) << "before the first command";
}

}  // namespace
