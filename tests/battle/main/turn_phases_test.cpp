// The turn-phase machine on a fake turn logic that raises the counters and returns marked
// orders: the sequences a move, a commandless turn, a lost turn and the floor objects underfoot
// leave on the view, and the gate that never spins.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "tests/battle/main/main_fixture.h"
#include "tests/support/idle_turn_logic.h"

namespace {

namespace act = velkor::battle::act;
using velkor::battle::system_t;

using battle_test::Marked;

class TurnPhasesTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    WriteTexts({{2,
                 {{0x6D, {"An item lies here."}},
                  {0x6E, {"A trap lies here."}},
                  {124, {"Frozen."}},
                  {125, {"Asleep."}}}}});
    velkor::battle::turn_logic_t logic;
    logic.prepare_turn = [](system_t&) {};
    logic.step_turn = [](system_t& system, velkor::battle::unit::unit_t&, bool, const velkor::battle::logic::use_context_t*) {
      ++system.turn.step_count;
      ++system.turn.turn_count;
      return Marked("turn");
    };
    // The two cases move the counters differently. Catching up lifts turn_count to step_count, so
    // 2 against 1 becomes 2 against 2, while a lost turn raises both by one and so needs its own
    // settling.
    logic.run_without_command = [this](system_t& system, velkor::battle::unit::unit_t*, bool, bool catching_up) {
      if (catching_up) {
        system.turn.turn_count = system.turn.step_count;
      } else {
        ++system.turn.step_count;
        ++system.turn.turn_count;
      }
      return Marked(catching_up ? "catch_up" : "rest");
    };
    logic.open_player_turn = [](system_t&) { return Marked("open"); };
    // Each queued state is reported once and then removed; with none left the answer is 0. Without
    // the removal a player in state 5 would lose every following turn as well.
    logic.action_state = [this](system_t&, velkor::battle::unit::unit_t&) {
      const std::int32_t state = states_.empty() ? 0 : states_.front();
      if (!states_.empty()) states_.erase(states_.begin());
      return state;
    };
    velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
    player_ = AddPlayer({2, 1});
    MakeNode();
    Settle();
    node_->after_step_phase = 4;
    // The flag is global, so it is cleared here for the save check to mean something.
    velkor::battle::save_pending() = false;
  }

  std::vector<std::int32_t> states_;
  std::shared_ptr<battle_test::TestUnit> player_;
};

TEST_F(TurnPhasesTest, AMoveSettlesTheTurnAndMarksTheAutoSave) {
  node_->submit_command(player_, false, nullptr);
  // The command has raised the counters at once, but the stamp still holds the old ones until the
  // phases have run.
  EXPECT_FALSE(node_->turn_settled());
  EXPECT_EQ(node_->after_step_phase, 0);
  Frames(3);
  EXPECT_EQ(Played(), (std::vector<std::string>{"turn", "radar_reveal", "open", "radar_reveal"}));
  EXPECT_TRUE(node_->turn_settled());
  EXPECT_EQ(node_->after_step_phase, 4);
  EXPECT_TRUE(velkor::battle::save_pending());
  EXPECT_TRUE(node_->command_wait);
}

TEST_F(TurnPhasesTest, ACountAheadRunsACommandlessTurnBeforeThePlayersTurn) {
  // The step count is now one ahead of the turn count, which is what calls for the catching-up
  // turn before the player's turn opens.
  ++system_->turn.step_count;
  node_->after_step_phase = 0;
  Frames(3);
  EXPECT_EQ(Played(), (std::vector<std::string>{"radar_reveal", "catch_up", "open", "radar_reveal"}));
  EXPECT_TRUE(node_->turn_settled());
}

TEST_F(TurnPhasesTest, APlayerInStateFiveIsToldTwiceAndLosesTheTurn) {
  // A single 5 is reported when the turn opens. The lost turn plays "rest" and the turn opens
  // again, this time with state 0, so the player may act.
  states_ = {5};
  node_->submit_command(player_, false, nullptr);
  Frames(4);
  EXPECT_EQ(Played(), (std::vector<std::string>{"turn", "radar_reveal", "open", "log:Asleep.", "log:Frozen.",
                                                "rest", "open", "radar_reveal"}));
  EXPECT_TRUE(node_->turn_settled());
}

TEST_F(TurnPhasesTest, AnItemAndATrapUnderThePlayerAreHandledInOneFrameItemFirst) {
  // The records are held by pointer so that their addresses stay put when the vector grows; the
  // item below keeps one of them.
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::KindRecord(0x01000005, 3)));
  system_->add_lower(*infos_.back(), {2, 1}, 0, 0);
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::KindRecord(0x23000001, 6)));
  velkor::data::item_t item;
  item.id = 0x23000001;
  item.info = infos_.back().get();
  // The item joins the floor after the other object, so its line coming first is not due to the
  // order of adding.
  system_->add_item(*infos_.back(), {2, 1}, 1, item);
  Drain();
  // Adding the objects may play something of its own, which must not count towards the turn.
  View().play_log.clear();
  node_->submit_command(player_, false, nullptr);
  // A single input() without draining, so the whole sequence has to come from this one frame.
  node_->input(state_);
  EXPECT_EQ(Played(),
            (std::vector<std::string>{"turn", "radar_reveal", "log:An item lies here.", "wait_time:0.5",
                                      "log:A trap lies here.", "wait_time:0.5", "open", "radar_reveal"}))
      << "both objects within one frame, the item first";
  EXPECT_TRUE(node_->turn_settled());
}

TEST_F(TurnPhasesTest, CountsRaisedWithoutAResetRestartThePhasesOnce) {
  ++system_->turn.step_count;
  ++system_->turn.turn_count;
  // The phase is left at its resting value although the counters have moved on. The counters agree
  // with each other, so no "catch_up" appears in the log.
  node_->after_step_phase = 4;
  Frames(1);
  EXPECT_TRUE(node_->turn_settled()) << "the machine restarted at phase 0 and settled";
  EXPECT_EQ(Played(), (std::vector<std::string>{"radar_reveal", "open", "radar_reveal"}));
}

TEST_F(TurnPhasesTest, ATurnThatNeverSettlesStopsTheLoopForTheFrame) {
  velkor::battle::turn_logic_t logic;
  logic.prepare_turn = [](system_t&) {};
  // This part leaves the counters as they are, so the step count stays ahead however often it is
  // called.
  logic.run_without_command = [](system_t&, velkor::battle::unit::unit_t*, bool, bool) { return act::orders_t{}; };
  velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  ++system_->turn.step_count;
  node_->after_step_phase = 0;
  // That the call returns is itself part of the check, since a loop waiting for the counters to
  // meet would never end.
  node_->input(state_);
  EXPECT_FALSE(node_->turn_settled()) << "the catching-up turn changed nothing: the frame ends";
}

}  // namespace
