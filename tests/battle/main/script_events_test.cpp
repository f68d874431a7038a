// End-of-turn youkon events: one event per cell with its count, the lines and pop-ups their
// callbacks show, "BtlArg1", and the node kept busy until every event has been served.
#include "battle/main/script_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "data/sections/reserves.h"
#include "lua/script_variables.h"
#include "tests/battle/main/main_fixture.h"

namespace {

class ScriptEventsTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    saved_vars_ = ScriptVars();
    velkor::data::reserves().id_queue.clear();
    WriteTexts({{2, {{207, {"A youkon."}}, {208, {"<num> youkon.", "second line"}}}}});
    AddPlayer({2, 1});
    MakeNode();
    Settle();
    node_->after_step_phase = 4;
  }
  void TearDown() override {
    velkor::data::reserves().id_queue.clear();
    ScriptVars() = saved_vars_;
    MainNodeTest::TearDown();
  }
  // Takes the queued events from the front as the pump does, running each before-callback.
  std::vector<std::string> Serve() {
    std::vector<std::string> labels;
    while (!system_->steps.empty()) {
      auto step = std::move(system_->steps.front());
      system_->steps.pop_front();
      labels.emplace_back(step.label.c_str());
      if (step.before) step.before();
    }
    return labels;
  }

  ScriptVarTable saved_vars_;
};

TEST_F(ScriptEventsTest, YoukonPointsAreGroupedByCellAndServedInOrder) {
  const std::int32_t first = 1 + 2 * 8;
  const std::int32_t second = 5 + 1 * 8;
  velkor::data::reserves().id_queue = {first, second, first, first};
  node_->input(state_);
  EXPECT_TRUE(velkor::data::reserves().id_queue.empty());
  EXPECT_FALSE(node_->is_ready()) << "the events keep the node busy";
  Drain();
  ASSERT_EQ(Serve(), (std::vector<std::string>{"youkon", "youkon"}));
  Drain();
  EXPECT_EQ(Played(), (std::vector<std::string>{"wait_time:0.0", "youkon", "youkon", "wait_time:0.2",
                                                 "log:3 youkon.", "popup_image", "wait_time:0.2", "log:A youkon.",
                                                 "popup_image"}));
  EXPECT_EQ(GetScriptVar("BtlArg1"), 1) << "the last event's count";
  EXPECT_TRUE(node_->is_ready()) << "every event was served";
  node_->input(state_);
  EXPECT_TRUE(system_->steps.empty()) << "nothing new to tell";
}

TEST_F(ScriptEventsTest, NoEventsWhileTheTurnIsNotSettled) {
  velkor::data::reserves().id_queue = {9};
  state_.active = false;
  node_->input(state_);
  EXPECT_EQ(velkor::data::reserves().id_queue.size(), 1u);
  state_.active = true;
  node_->input(state_);
  EXPECT_TRUE(velkor::data::reserves().id_queue.empty());
}

}  // namespace
