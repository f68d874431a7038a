// Work queued for the top node: handed-over skills one per pass in order, a chain dropped
// without a player, the dash's placements, steps and end, a kept companion's return, and the
// condition icons of the command wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "battle/logic/context/use_context.h"
#include "battle/main/dash.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "data/sections/dungeon_state.h"
#include "tests/battle/main/main_fixture.h"
#include "tests/support/idle_turn_logic.h"

namespace {

namespace act = velkor::battle::act;
namespace unit = velkor::battle::unit;
using battle_test::Marked;
using velkor::battle::system_t;

velkor::info::skillinf_t Skill(std::int32_t id) {
  auto skill = game_tables::Zeroed<velkor::info::skillinf_t>();
  skill.id = id;
  return skill;
}

class QueuedWorkTest : public battle_test::MainNodeTest {
 protected:
  // The base set-up runs first because it provides the system. with_idle_turns fills in the parts
  // not set here, so the installed logic has none missing.
  void SetUp() override {
    MainNodeTest::SetUp();
    velkor::battle::turn_logic_t logic;
    logic.prepare_turn = [](system_t&) {};
    // Raising both counters together makes this a complete turn with nothing to catch up on.
    // Without a use the order is named "use 0".
    logic.step_turn = [](system_t& system, unit::unit_t&, bool,
                         const velkor::battle::logic::use_context_t* use) {
      ++system.turn.step_count;
      ++system.turn.turn_count;
      return Marked("use " + std::to_string(use ? use->skill->id : 0));
    };
    logic.open_player_turn = [](system_t&) { return act::orders_t{}; };
    logic.action_state = [](system_t&, unit::unit_t&) { return 0; };
    logic.take_dash_flag = [](system_t&, unit::unit_t&) { return false; };
    logic.make_valet_join_orders = [this](system_t&, const velkor::data::kept_valet_t& valet) {
      joined_.push_back(valet.race);
      return Marked("join");
    };
    velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  }
  void TearDown() override {
    // The dungeon state outlives the test, so a companion left in it would be brought back in a
    // later one.
    velkor::data::dungeon_state_for_write().kept_valet.reset();
    MainNodeTest::TearDown();
  }
  // The player has to be on the floor before the node is made and the turn settled. Phase 4 is
  // where the after-step phases rest once finished, so the next pass goes on to the queued work.
  // The log is cleared after draining to drop what making the node played.
  void Start(bool with_player = true) {
    if (with_player) player_ = AddPlayer({2, 1});
    MakeNode();
    Settle();
    node_->after_step_phase = 4;
    Drain();
    View().play_log.clear();
  }
  // The list is a heap ordered by handover_after, which keeps the smallest order at the front. A
  // plain push_back without push_heap would break that order.
  void HandOver(const velkor::info::skillinf_t& skill, std::int32_t order) {
    auto& heap = system_->follow_ups.handovers;
    heap.push_back({&skill, 0, -1, order, false});
    std::push_heap(heap.begin(), heap.end(), velkor::battle::handover_after);
  }

  std::shared_ptr<battle_test::TestUnit> player_;
  std::vector<std::int32_t> joined_;
  // These are members because the queues store their addresses. In the log the ids appear in
  // decimal: 0x10000001 as 268435457 and 0x10000005 as 268435461.
  velkor::info::skillinf_t first_ = Skill(0x10000001);
  velkor::info::skillinf_t fifth_ = Skill(0x10000005);
};

TEST_F(QueuedWorkTest, HandedOverSkillsRunOnePerPassSmallestOrderFirst) {
  Start();
  // The larger order goes in first, so a queue that merely kept insertion order would fail the
  // test.
  HandOver(fifth_, 5);
  HandOver(first_, 1);
  Frames(1);
  EXPECT_EQ(Played(), std::vector<std::string>{"use 268435457"});
  EXPECT_EQ(system_->follow_ups.handovers.size(), 1u);
  Frames(1);
  EXPECT_EQ(Played(), (std::vector<std::string>{"use 268435457", "use 268435461"}));
  // Nothing is left to run on the third pass, so the turn settles and the command wait opens.
  Frames(1);
  EXPECT_TRUE(node_->turn_settled());
  EXPECT_TRUE(node_->command_wait);
}

TEST_F(QueuedWorkTest, WithoutAPlayerTheChainAndTheHandOversAreDropped) {
  Start(false);
  system_->follow_ups.pending_uses.push_back({&first_, true});
  HandOver(fifth_, 5);
  HandOver(first_, 1);
  // One pass empties both lists although three entries were queued; they are not consumed one per
  // pass as they are with a player.
  node_->input(state_);
  EXPECT_TRUE(system_->follow_ups.pending_uses.empty());
  EXPECT_TRUE(system_->follow_ups.handovers.empty());
  Drain();
  EXPECT_TRUE(View().play_log.empty());
}

TEST_F(QueuedWorkTest, AChainOfUsesRunsAsOneTurnAndMarksTheSave) {
  Start();
  // The installed logic is copied and one part replaced, so step_turn from SetUp stays in force
  // and still names the last use in the log.
  velkor::battle::turn_logic_t logic = velkor::battle::turn_logic();
  int applied = 0;
  logic.apply_use = [&applied](system_t&, unit::unit_t&, velkor::battle::logic::use_context_t& use) {
    EXPECT_EQ(use.skill->id, 0x10000001);
    ++applied;
  };
  velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  system_->follow_ups.pending_uses.push_back({&first_, false});
  system_->follow_ups.pending_uses.push_back({&fifth_, true});
  // Cleared so that the flag found set below must come from this chain.
  velkor::battle::save_pending() = false;
  node_->input(state_);
  Drain();
  EXPECT_EQ(applied, 1) << "the earlier use applies at once";
  EXPECT_EQ(Played(), std::vector<std::string>{"use 268435461"}) << "the last one makes the turn";
  EXPECT_TRUE(velkor::battle::save_pending());
  EXPECT_EQ(node_->last_command, 4);
}

TEST_F(QueuedWorkTest, ADashPlacesUnitsStepsOnAndEndsWithOneAfterStepPhase) {
  Start();
  auto other = AddPlayer({5, 2});
  // AddPlayer sets type bit 0; overwriting the type with a value that lacks the bit leaves player_
  // as the one player.
  other->type = 0x0100;
  node_->dash = std::make_unique<velkor::battle::dash_t>();
  node_->dash->remaining = 1;
  node_->dash->last_cell = {0, 0};
  // Placements are keyed by unit serial. The target (5, 3) is one row below the unit's cell (5,
  // 2), hence z0 becomes 3 and the direction 4.
  node_->dash->placements[other->serial] = {5, 3};
  node_->input(state_);
  Drain();
  EXPECT_EQ(Played(), (std::vector<std::string>{"turn", "locate"}));
  EXPECT_EQ(other->area.z0, 3);
  EXPECT_EQ(other->dir, 4) << "facing down the grid toward the point";
  ASSERT_TRUE(node_->dash);
  // The last step brings remaining from 1 to 0 but does not end the dash; the next pass does.
  EXPECT_EQ(node_->dash->remaining, 0);
  ASSERT_EQ(node_->cells_entered.size(), 1u) << "the player's cell, not walked by the player";
  EXPECT_FALSE(node_->cells_entered[0].by_player);

  // The serial is read before the pass, so the difference of 1 counts the phases this pass alone
  // has run.
  const std::int64_t serial = act::event_serial();
  node_->input(state_);
  EXPECT_FALSE(node_->dash);
  EXPECT_EQ(act::event_serial(), serial + 1) << "one after-step phase";
}

TEST_F(QueuedWorkTest, ADashWhosePlayerIsGoneEndsOnTheNextPass) {
  Start(false);
  node_->dash = std::make_unique<velkor::battle::dash_t>();
  // Three steps remain, yet the dash ends in a single pass, so a missing player ends it without
  // counting down.
  node_->dash->remaining = 3;
  const std::int64_t serial = act::event_serial();
  node_->input(state_);
  EXPECT_FALSE(node_->dash);
  EXPECT_EQ(act::event_serial(), serial + 1);
}

TEST_F(QueuedWorkTest, AKeptCompanionIsBroughtBackOnce) {
  Start();
  auto kept = std::make_unique<velkor::data::kept_valet_t>();
  kept->race = 20;
  velkor::data::dungeon_state_for_write().kept_valet = std::move(kept);
  // The first pass can bring the companion back and empty the slot; the second shows that it does
  // not happen again.
  Frames(2);
  EXPECT_EQ(joined_, std::vector<std::int32_t>{20});
  EXPECT_FALSE(velkor::data::dungeon_state().kept_valet);
  EXPECT_EQ(Played(), std::vector<std::string>{"join"});
}

TEST_F(QueuedWorkTest, TheConditionIconsFollowATurnChangeOnceAQuarterSecondIntoTheWait) {
  Start();
  // With 0.1 s per frame, the first frame notices the new turn and the next ones add up to 0.1,
  // 0.2 and 0.3 s. The quarter second is thus passed on the fourth frame.
  state_.dt = 0.1;
  auto count = [this] {
    return std::count_if(View().play_log.begin(), View().play_log.end(),
                         [](const auto& command) { return command.operation == "conditions"; });
  };
  ++system_->turn.player_turns;
  Frames(3);
  EXPECT_EQ(count(), 0) << "the change is noticed, 0.2 s have passed";
  Frames(1);
  EXPECT_EQ(count(), 1) << "one unit, once";
  Frames(10);
  EXPECT_EQ(count(), 1) << "once per turn however long the wait";

  // The cooldown keeps the command wait closed, so even ten frames, a full second, refresh
  // nothing.
  node_->cooldown_until = 1e300;
  ++system_->turn.player_turns;
  Frames(10);
  EXPECT_EQ(count(), 1) << "no refresh outside the command wait";
}

}  // namespace
