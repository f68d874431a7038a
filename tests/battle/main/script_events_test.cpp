// End-of-turn youkon events: one event per cell with its count, the lines and pop-ups their
// callbacks show, "BtlArg1", and the node kept busy until every event has been served.
#include "battle/main/script_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "data/sections/reserves.h"
#include "lua/script_variables.h"
#include "tests/battle/main/main_fixture.h"

namespace {

// Points, captures and gains wait in the global reserves, or in lists handed straight to the post
// functions, until they become labelled steps on the system. The node's input() does this for the
// reserves, and Serve() then takes the place of the pump that works the steps off. Running a
// step's callback sets the script variables and shows its line, so variables read after Serve()
// belong to the last event served. Both the reserves and the script variables are global, which is
// why set-up and tear-down clear the former and restore the latter.
class ScriptEventsTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    saved_vars_ = ScriptVars();
    velkor::data::reserves().id_queue.clear();
    velkor::data::reserves().pairs.clear();
    // Text 207 serves a count of one and 208 a larger count, with <num> replaced by it. The first
    // text in group 1 is the name that <item> in 206 becomes.
    WriteTexts({{1, {{0x05B02345, {"Ember"}}}},
                {2, {{207, {"A youkon."}}, {208, {"<num> youkon.", "second line"}}, {206, {"Got <item>."}}}}});
    AddPlayer({2, 1});
    MakeNode();
    Settle();
    // The after-step phases count as finished, so the first input() can go straight to the
    // reserves.
    node_->after_step_phase = 4;
  }
  void TearDown() override {
    velkor::data::reserves().id_queue.clear();
    velkor::data::reserves().pairs.clear();
    // The variables are put back as they were before the test, since the callbacks overwrite
    // BtlArg0 and BtlArg1.
    ScriptVars() = saved_vars_;
    MainNodeTest::TearDown();
  }
  // Takes the queued events from the front as the pump does, running each before-callback.
  std::vector<std::string> Serve() {
    std::vector<std::string> labels;
    while (!system_->steps.empty()) {
      // The step is moved out before the pop destroys its slot, so the callback runs on a local
      // copy with the entry already off the list.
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
  // A cell id is x + z * 8: this one is 1 + 16 = 17 and the next 5 + 8 = 13. Id 17 is queued three
  // times and 13 once, which gives the two events their counts of 3 and 1.
  const std::int32_t first = 1 + 2 * 8;
  const std::int32_t second = 5 + 1 * 8;
  velkor::data::reserves().id_queue = {first, second, first, first};
  node_->input(state_);
  EXPECT_TRUE(velkor::data::reserves().id_queue.empty());
  EXPECT_FALSE(node_->is_ready()) << "the events keep the node busy";
  Drain();
  ASSERT_EQ(Serve(), (std::vector<std::string>{"youkon", "youkon"}));
  // Draining again lets anything the callbacks queued play before the log is compared.
  Drain();
  EXPECT_EQ(Played(), (std::vector<std::string>{"wait_time:0.0", "youkon", "youkon", "wait_time:0.2",
                                                 "log:3 youkon.", "pop_mark", "wait_time:0.2", "log:A youkon.",
                                                 "pop_mark"}));
  EXPECT_EQ(GetScriptVar("BtlArg1"), 1) << "the last event's count";
  EXPECT_TRUE(node_->is_ready()) << "every event was served";
  node_->input(state_);
  EXPECT_TRUE(system_->steps.empty()) << "nothing new to tell";
}

TEST_F(ScriptEventsTest, KotodamaEventsGroupEqualGainsAndPassTheIdsParts) {
  // Bits 20 to 23 hold 3 and the low 16 bits 9029, whatever the other bits hold.
  const std::int32_t id = static_cast<std::int32_t>(0x0A300000u | 0x000C0000u | 9029u);
  // The first two entries share id and cell and merge into one event; cell 4 makes the second.
  velkor::battle::gain_list_t gains = {{id, 3}, {id, 3}, {id, 4}};
  ASSERT_TRUE(velkor::battle::post_kotodama_events(*system_, gains));
  EXPECT_TRUE(gains.empty());
  Drain();
  ASSERT_EQ(Serve(), (std::vector<std::string>{"kotodama", "kotodama"})) << "one event per distinct cell";
  // 9029 is the low half of the id. BtlArg1 takes bits 20 to 23 here, not a count as it does for
  // youkon events.
  EXPECT_EQ(GetScriptVar("BtlArg0"), 9029);
  EXPECT_EQ(GetScriptVar("BtlArg1"), 3);
  // Each matching command overwrites the last, so the final mark remains: cell 4 is x = 4, z = 0
  // on a floor 8 wide.
  std::vector<double> popup;
  for (const auto& command : View().play_log)
    if (command.operation == "pop_kind_mark") popup = command.numbers;
  EXPECT_EQ(popup, (std::vector<double>{static_cast<double>(id), 4.0, 0.0})) << "the id, at the cell";
  // Posting emptied the list, so a second call has nothing to post and returns false.
  EXPECT_FALSE(velkor::battle::post_kotodama_events(*system_, gains));
}

TEST_F(ScriptEventsTest, ACaptureEventPassesTheUnitIdAndThenTheKotodamaLine) {
  velkor::battle::gain_list_t captures = {{0x00000123, 10}};
  ASSERT_TRUE(velkor::battle::post_capture_events(*system_, captures));
  velkor::battle::gain_list_t gains = {{0x05B02345, 10}};
  ASSERT_TRUE(velkor::battle::post_kotodama_events(*system_, gains));
  Drain();
  EXPECT_EQ(Serve(), (std::vector<std::string>{"capture", "kotodama"}));
  Drain();
  // The kotodama event is served last, so its low 16 bits, 0x2345 of 0x05B02345, are what remains
  // in the variable.
  EXPECT_EQ(GetScriptVar("BtlArg0"), 0x2345);
  const std::vector<std::string> played = Played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "log:Got [ffff40]Ember[]."), 1) << "the kotodama line names it";
  EXPECT_EQ(std::count(played.begin(), played.end(), "capture_popup"), 1);
}

TEST_F(ScriptEventsTest, CapturesComeFirstAndEachKindWaitsUntilTheOneBeforeWasServed) {
  // The rules record captures and kotodama side by side; a kotodama id carries kind byte 0x08.
  velkor::data::reserves().pairs = {{0x08302345, 12}, {0x00000123, 10}};
  velkor::data::reserves().id_queue = {10};
  std::vector<std::vector<std::string>> served;
  // Three passes serve one kind each and the fourth shows that nothing is left. Without Serve()
  // inside the loop the first kind would hold back the others.
  for (int pass = 0; pass < 4; ++pass) {
    node_->input(state_);
    Drain();
    served.push_back(Serve());
    Drain();
  }
  EXPECT_EQ(served, (std::vector<std::vector<std::string>>{{"capture"}, {"youkon"}, {"kotodama"}, {}}))
      << "the events of one kind keep the node busy until they are served";
  EXPECT_EQ(GetScriptVar("BtlArg0"), 0x2345);
  EXPECT_EQ(GetScriptVar("BtlArg1"), 3) << "bits 20 to 23 of the kotodama id";
  EXPECT_TRUE(velkor::data::reserves().pairs.empty());
}

TEST_F(ScriptEventsTest, NoEventsWhileTheTurnIsNotSettled) {
  velkor::data::reserves().id_queue = {9};
  // An inactive window keeps the node from taking the queued id. It stays in the reserves and is
  // picked up on the next active frame, so it is not lost.
  state_.active = false;
  node_->input(state_);
  EXPECT_EQ(velkor::data::reserves().id_queue.size(), 1u);
  state_.active = true;
  node_->input(state_);
  EXPECT_TRUE(velkor::data::reserves().id_queue.empty());
}

}  // namespace
