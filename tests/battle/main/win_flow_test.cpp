// The end of a battle: the player's loss ends the node at once (its question cannot be asked
// yet), and the reserved victory check raises "win_event" once the floor holds no enemy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/message_boxes.h"
#include "battle/main/main.h"
#include "data/sections/game_variables.h"
#include "tests/battle/main/main_fixture.h"

namespace {

using velkor::battle::main_t;

// Each test starts with one player on the floor and a settled node. A test that checks whether the
// node is gone must first give up node_, because that member is an owner too and would keep
// expired() false.
class WinFlowTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    player_ = AddPlayer({2, 1});
    MakeNode();
    Settle();
    node_->after_step_phase = 4;
  }
  std::shared_ptr<battle_test::TestUnit> Enemy() {
    auto enemy = AddPlayer({5, 2});
    enemy->type = 0x0100;
    return enemy;
  }
  // Hands the node to the system alone, as the running battle holds it.
  std::weak_ptr<main_t> Release() {
    std::weak_ptr<main_t> weak = node_;
    node_.reset();
    return weak;
  }
  void Input(const std::weak_ptr<main_t>& weak) {
    // The locked pointer lives only for this statement, so a node that ends itself during input()
    // has really expired when the caller looks; a node already gone is skipped.
    if (auto node = weak.lock()) node->input(state_);
  }

  std::shared_ptr<battle_test::TestUnit> player_;
  std::shared_ptr<int> box_ = std::make_shared<int>(0);
};

TEST_F(WinFlowTest, ThePlayersLossEndsTheNodeOnceItIsReady) {
  for (bool finish : {false, true}) {
    system_->finish_soon = finish;
    MakeNode();
    const std::weak_ptr<main_t> weak = Release();
    // Taking the player out of the units stages the loss. player_ still owns the unit, so the end
    // of the pass can put it back for the next one.
    system_->units.erase(player_->serial);
    node_ = weak.lock();
    // A cooldown far beyond any clock value makes the node not ready; setting it to 0.0 below
    // makes it ready again.
    node_->cooldown_until = 1e300;
    node_->input(state_);
    EXPECT_TRUE(node_->defeat_armed) << "not ready: nothing happens";
    node_->cooldown_until = 0.0;
    // This strong reference has to go before the next input, or the node could not expire.
    node_.reset();
    Input(weak);
    EXPECT_TRUE(weak.expired()) << "finish flag " << finish;
    system_->units[player_->serial] = player_;
  }
}

TEST_F(WinFlowTest, WithoutTheFinishFlagTheLossIsAskedAboutAndEitherAnswerEnds) {
  WriteTexts({{0, {{26, {"%s has fallen."}}, {27, {"Look back over the battle?"}}}}, {1, {{10, {"Aren"}}}}});
  const std::int32_t saved_player = velkor::data::get_signed(0);
  // Variable 0 selects the name: the value 10 picks text 10 of group 1, "Aren", which fills the %s
  // of text 26. The variables outlive the test, so the old value is saved and restored.
  velkor::data::set_ivalue(0, 10);
  std::vector<std::string> asked;
  std::function<void(bool)> answer;
  velkor::battle::install_question_box(
      [&](const std::string& question, const std::string& detail, std::function<void(bool)> answered) {
        asked.push_back(question + "|" + detail);
        // Keeping the callback instead of calling it leaves the question open across the second
        // Input below.
        answer = std::move(answered);
        return box_;
      });
  const std::weak_ptr<main_t> weak = Release();
  system_->units.erase(player_->serial);
  Input(weak);
  EXPECT_EQ(asked, std::vector<std::string>{"Aren has fallen.|Look back over the battle?"});
  ASSERT_FALSE(weak.expired()) << "the box is open";
  EXPECT_TRUE(weak.lock()->is_busy());
  Input(weak);
  EXPECT_EQ(asked.size(), 1u) << "defeat is told once";
  answer(false);
  EXPECT_TRUE(weak.expired());
  // The installed lambda refers to locals of this test, so it must be removed before they go out
  // of scope.
  velkor::battle::install_question_box({});
  velkor::data::set_ivalue(0, saved_player);
  system_->units[player_->serial] = player_;
}

TEST_F(WinFlowTest, TheVictoryCheckFallsToOneWhileEnemiesLiveAndFiresAtTheNextCommandWait) {
  const auto enemy = Enemy();
  system_->general.win_event_state = 2;
  Frames(1);
  EXPECT_EQ(system_->general.win_event_state, 1) << "an enemy lives";
  system_->units.erase(enemy->serial);
  Frames(1);
  EXPECT_EQ(system_->general.win_event_state, 1) << "checked again only when a command wait begins";
  // One inactive frame ends the current command wait, so the next active frame begins a new one
  // and the check runs again.
  state_.active = false;
  Frames(1);
  state_.active = true;
  Frames(1);
  EXPECT_EQ(system_->general.win_event_state, 0);
  ASSERT_EQ(system_->steps.size(), 1u);
  EXPECT_STREQ(system_->steps.front().label.c_str(), "win_event");
  EXPECT_FALSE(system_->steps.front().after) << "no finish callback without the finish flag";
  EXPECT_EQ(Played(), (std::vector<std::string>{"wait_time:0.0", "win_event"}));
  ASSERT_FALSE(node_->command_wait) << "the queued event keeps the node busy";
}

TEST_F(WinFlowTest, WithTheFinishFlagTheEventWaitsTwoSecondsAndItsEndRemovesTheNode) {
  system_->finish_soon = true;
  system_->general.win_event_state = 2;
  const std::weak_ptr<main_t> weak = Release();
  Input(weak);
  Drain();
  EXPECT_EQ(Played(), (std::vector<std::string>{"wait_time:2.0", "win_event"}));
  ASSERT_EQ(system_->steps.size(), 1u);
  // The step is moved out before the pop, which would destroy the queued one, so its callback can
  // still be called afterwards.
  auto step = std::move(system_->steps.front());
  system_->steps.pop_front();
  ASSERT_TRUE(step.after);
  EXPECT_FALSE(weak.expired());
  step.after();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
