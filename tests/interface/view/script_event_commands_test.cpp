// A battle script event raised by a command, and the wait that holds its chain until the battle's
// event queue is idle.
#include <gtest/gtest.h>

#include <memory>

#include "tests/interface/view/view_fixture.h"

namespace {

using ViewScriptEventTest = view_test::ViewFixture;

TEST_F(ViewScriptEventTest, ARaisedEventHoldsTheChainBehindItsWaitUntilTheQueueIsIdle) {
  int before_calls = 0;
  bool after = false;
  const auto waiting = gate();
  const auto event = facade().raise_event(*waiting, "kill", [&] { ++before_calls; });
  facade().callback(*facade().wait_event(*event), "after", 0, {}, [&] { after = true; });
  open();
  ASSERT_EQ(script_events_.steps.size(), 1u);
  EXPECT_STREQ(script_events_.steps[0].label.c_str(), "kill");
  EXPECT_EQ(before_calls, 0) << "run by the queue just before the event's script";
  frame(0.02);
  frame(0.02, true, false);
  EXPECT_FALSE(after) << "held while the event is queued";
  script_events_.steps.front().before();
  script_events_.steps.clear();
  frame(0.02, true, false);
  EXPECT_FALSE(after) << "held while the event's script runs on top";
  frame(0.02);
  EXPECT_EQ(before_calls, 1);
  EXPECT_TRUE(after);
}

}  // namespace
