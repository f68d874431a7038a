// Waits over tables of frames: time that runs, watched objects, script events, the first queue
// emptying, and the timelines built on timed waits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "interface/command/timeline.h"
#include "interface/command/waits.h"
#include "scene/process/process.h"
#include "tests/interface/view/view_fixture.h"

namespace {

using velkor::Interface::timeline_t;

// One row of a frame table: the length of the frame, and whether time runs in it or stands.
struct Frame {
  double seconds;
  bool running;
};

class WaitTest : public view_test::ViewFixture {
 protected:
  // The index of the frame in which the node finished; -1 when it did not.
  int finishing_frame(const std::shared_ptr<velkor::driver::node_t>& node, const std::vector<Frame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // Frames after the finishing one are not run, so a table may list more than are needed.
      frame(frames[i].seconds, frames[i].running);
      if (node->finished) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(WaitTest, ATimedWaitCountsOnlyFramesInWhichTimeRuns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double seconds;
    std::vector<Frame> frames;
    int finishes_in;
  };
  // In the first row 0.5 drops to 0.3, stays there in the standing frame, then drops to 0.1 and to
  // nothing at index 3. The third row has one running frame and 0.2 left over. Zero, negative and
  // NaN waits still need a running frame, though its length may be zero, and NaN must not wait
  // forever.
  const Case cases[] = {
      {0.5, {{0.2, true}, {0.2, false}, {0.2, true}, {0.1, true}, {0.1, true}}, 3},
      {0.5, {{0.25, true}, {0.25, true}, {0.25, true}}, 1},  // exactly 0 left
      {0.5, {{0.3, false}, {0.3, false}, {0.3, true}}, -1},
      {0.0, {{0.0, false}, {0.0, true}}, 1},
      {-1.0, {{0.02, true}}, 0},
      {nan, {{0.02, false}, {0.02, true}}, 1},
  };
  for (const Case& c : cases) {
    const auto wait = facade().wait_time(facade().second_driver(), c.seconds);
    EXPECT_FALSE(wait->finished) << c.seconds;
    EXPECT_EQ(finishing_frame(wait, c.frames), c.finishes_in) << c.seconds;
    // The row that gives -1 leaves its wait pending. Ending it by hand and driving an empty frame
    // clears the queue for the next row.
    wait->finish();
    frame(0.0);
  }
}

TEST_F(WaitTest, AWatchFinishesInTheFirstRunningFrameAfterItsObjectWent) {
  // The wait keeps a weak reference, so this pointer alone decides how long the object lives.
  auto watched = std::make_shared<int>(0);
  const auto wait = facade().wait_watch(facade().second_driver(), watched);
  frame(0.02);
  EXPECT_FALSE(wait->finished);
  watched.reset();
  frame(0.02, false);
  EXPECT_FALSE(wait->finished) << "time stands";
  frame(0.02);
  EXPECT_TRUE(wait->finished);

  // A reference that was empty from the start counts as an object already gone.
  const auto empty = facade().wait_watch(facade().second_driver(), std::weak_ptr<void>());
  frame(0.02);
  EXPECT_TRUE(empty->finished);
}

TEST_F(WaitTest, SeveralWatchesArePrunedFromTheBack) {
  // With the back entry b gone first, it is removed and one is left. With a gone first, the live b
  // at the back hides it and both stay until b goes too, when one frame clears them.
  for (bool back_first : {true, false}) {
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    auto wait = facade().second_driver().push(velkor::Interface::waits_watch(&view(), {a, b}));
    auto* watches = dynamic_cast<velkor::Interface::waits_watch_t*>(wait.get());
    ASSERT_NE(watches, nullptr);
    (back_first ? b : a).reset();
    frame(0.02);
    EXPECT_EQ(watches->watched.size(), back_first ? 1u : 2u) << "a live back entry stops the scan";
    EXPECT_FALSE(wait->finished);
    (back_first ? a : b).reset();
    frame(0.02);
    EXPECT_TRUE(wait->finished) << back_first;
  }
}

TEST_F(WaitTest, AScriptEventWaitHoldsUntilNoEventIsQueuedInAFrameThatMayFinish) {
  // The event is put into the queue by hand, and it is the queue's being non-empty that holds the
  // wait.
  script_events_.steps.push_back({{}, "first", {}, {}});
  const auto wait = facade().second_driver().push(velkor::Interface::wait_adv(&view()));
  frame(0.02);
  EXPECT_FALSE(wait->finished);
  script_events_.steps.clear();
  // The third argument says whether waits may finish in this frame; here the queue is empty but
  // finishing is barred.
  frame(0.02, true, false);
  EXPECT_FALSE(wait->finished) << "an event runs";
  frame(0.0, false, true);
  EXPECT_TRUE(wait->finished) << "may finish even while time stands";

  const auto idle = facade().second_driver().push(velkor::Interface::wait_adv(&view()));
  frame(0.02);
  EXPECT_TRUE(idle->finished);
}

TEST_F(WaitTest, ADriveWaitRunsOnceWhenTheFirstQueueIsDone) {
  int runs = 0;
  auto hold = std::make_shared<int>(0);
  facade().wait_watch(facade().first_driver(), hold);
  // The test keeps just a weak handle, so the pending step has to be kept alive elsewhere until it
  // has run.
  std::weak_ptr<void> node = facade().wait_drive([&] { ++runs; });
  frame(0.02);
  EXPECT_EQ(runs, 0);
  hold.reset();
  frame(0.02);
  EXPECT_EQ(runs, 0) << "the watch ends after the drive wait's turn in its frame";
  // The first queue was emptied during the previous frame, so this is the first turn in which the
  // step finds it done.
  frame(0.02);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(node.expired());
  frame(0.02);
  EXPECT_EQ(runs, 1);

  // A null function is accepted, and with the first queue empty the step is gone after one frame.
  std::weak_ptr<void> empty = facade().wait_drive(nullptr);
  frame(0.02);
  EXPECT_TRUE(empty.expired());
}

TEST_F(WaitTest, BattleCodesChainedDriveStepRunsWhenItsChainReachesIt) {
  int runs = 0;
  auto hold = std::make_shared<int>(0);
  const auto gate = facade().wait_watch(facade().second_driver(), hold);
  // Never released in this test, so the first queue stays occupied and a step that waited for it
  // would not run.
  auto busy = std::make_shared<int>(0);
  facade().wait_watch(facade().first_driver(), busy);
  // Given a node, wait_drive chains the step to that node instead of waiting for the first queue.
  facade().wait_drive(*gate, [&] { ++runs; });
  frame(0.02);
  EXPECT_EQ(runs, 0);
  hold.reset();
  frame(0.02);
  EXPECT_EQ(runs, 1) << "whatever the first queue holds";
}

// The battle's run start: the floor caption's pause, then the step that makes the controller.
// Nothing else keeps the mode alive meanwhile; a mode without a life token ends at its draw.
TEST_F(WaitTest, PendingDriveStepsKeepTheModeAliveUntilTheyHaveRun) {
  CProcess battle("Battle");
  int runs = 0;
  const auto pause = facade().wait_time(facade().second_driver(), 3.0);
  // This handle and the one of the free step are kept to the end, to show that holding them does
  // not prolong the mode.
  const auto chained = facade().wait_drive(*pause, [&] { ++runs; });
  auto busy = std::make_shared<int>(0);
  facade().wait_watch(facade().first_driver(), busy);
  const std::shared_ptr<void> free = facade().wait_drive([&] { ++runs; });
  for (int second = 0; second < 3; ++second) {
    // Asked before each second passes, while the pause and both steps are pending; a true result
    // means that the mode goes on.
    EXPECT_TRUE(core_->draw_step(&battle)) << second;
    frame(1.0);
  }
  EXPECT_EQ(runs, 1) << "the chained step ran when the pause ended";
  EXPECT_TRUE(core_->draw_step(&battle)) << "the free step waits for the first queue";
  busy.reset();
  // Two frames are needed: one for the watch to end, and one for the free step to find the first
  // queue done.
  frame(1.0);
  frame(1.0);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(core_->draw_step(&battle)) << "both have run; their handles held here keep nothing alive";
}

TEST_F(WaitTest, TimelineOffsetsShareTheirWaitUntilRestarted) {
  // Each timeline starts with an empty cache and its own anchor node, to which its timed waits are
  // chained.
  timeline_t first{{}, &facade(), facade().second_driver().push(std::make_shared<velkor::driver::dummy_t>())};
  timeline_t second{{}, &facade(), facade().first_driver().push(std::make_shared<velkor::driver::dummy_t>())};
  const auto one = velkor::Interface::cached_wait_time(first, 1.0);
  // The same offset returns the same node, so everything placed at 1.0 shares a single wait.
  EXPECT_EQ(velkor::Interface::cached_wait_time(first, 1.0), one);
  EXPECT_NE(velkor::Interface::cached_wait_time(first, 2.0), one);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is not equal to itself, so a lookup cannot find it again and each call adds another wait
  // to the anchor.
  EXPECT_NE(velkor::Interface::cached_wait_time(first, nan), velkor::Interface::cached_wait_time(first, nan))
      << "NaN keys no cache entry";

  // The restart replaces the anchor, so the old one is held here to count its waits afterwards.
  const auto old_anchor = first.anchor;
  velkor::Interface::restart_timelines(first, second, 0.5, facade());
  EXPECT_TRUE(first.cache.empty());
  EXPECT_TRUE(second.cache.empty());
  EXPECT_NE(first.anchor, old_anchor);
  // The cache is empty and the anchor is new, so 1.0 gives a fresh wait that does not add to the
  // old anchor's five.
  const auto again = velkor::Interface::cached_wait_time(first, 1.0);
  EXPECT_NE(again, one);
  EXPECT_EQ(old_anchor->waiting.size(), 5u) << "1.0, 2.0, two NaN waits, then the restart's wait";
}

TEST_F(WaitTest, JoinedTimelinesHoldTheSecondChainUntilTheFirstPassesTheJoin) {
  auto first_hold = std::make_shared<int>(0);
  const auto first_chain = facade().wait_watch(facade().second_driver(), first_hold);
  // The second chain lies in the other queue and is a dummy that soon finishes, so what holds the
  // join is the first chain.
  const auto second_chain = facade().first_driver().push(std::make_shared<velkor::driver::dummy_t>());
  const auto joined = velkor::Interface::join_timelines(facade(), *first_chain, *second_chain);
  frame(0.02);
  frame(0.02);
  EXPECT_FALSE(joined->finished);
  first_hold.reset();
  frame(0.02);
  // Again two frames, as the watch must end before the join behind it can finish.
  frame(0.02);
  EXPECT_TRUE(joined->finished);
}

}  // namespace
