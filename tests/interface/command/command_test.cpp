// The command classes: moment commands finish in the pass that reaches them, actor commands pass
// over units without actors, sustained commands hold their per-frame roles only while running.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/command/callback.h"
#include "interface/command/command.h"
#include "tests/interface/view/view_fixture.h"

namespace {

using velkor::Interface::actor_t;
using velkor::Interface::callback_t;
using velkor::Interface::implement_t;
using velkor::Interface::sustained_actor_command_t;
using velkor::Interface::sustained_command_t;

// Counts its calls; advances until told to finish.
class CountingSustained : public sustained_actor_command_t, public velkor::advancer::node_t {
 public:
  // The false is take_along, which leaves the advancing to the core instead of the actor's figure.
  CountingSustained(implement_t* owner, std::int32_t unit) : sustained_actor_command_t(owner, unit, false) {}
  void start(actor_t&) override { ++starts; }
  // The actor is null when the unit has none, so an override must check it before use.
  void end(actor_t* actor) override {
    ++ends;
    ended_without_actor = actor == nullptr;
  }
  void advance(const velkor::inputter::state_t&) override { ++advances; }

  int starts = 0;
  int ends = 0;
  int advances = 0;
  bool ended_without_actor = false;
};

// Advances until its count of frames is reached.
class FrameCounter : public sustained_command_t, public velkor::advancer::node_t {
 public:
  FrameCounter(implement_t* owner, int frames) : sustained_command_t(owner), frames(frames) {}
  void advance(const velkor::inputter::state_t&) override {
    // The command finishes itself from inside its own advance, in the frame whose number equals
    // the count: with 3 frames, the third call ends it.
    if (++seen == frames) finish();
  }

  int frames;
  int seen = 0;
};

class CommandTest : public view_test::ViewFixture {
 protected:
  // The list keeps weak entries, and expired ones may linger until they are pruned, so its size
  // would count too many.
  std::size_t live_advancers() {
    std::size_t count = 0;
    for (const auto& entry : core_->advancers->list) count += entry.expired() ? 0 : 1;
    return count;
  }
};

TEST_F(CommandTest, AMomentCommandAndItsFollowerRunInThePassThatReachesThem) {
  std::vector<std::string> log;
  auto first = std::make_shared<callback_t>(&view(), [&] { log.push_back("first"); });
  // The follower is attached before the queue sees the first command, so that it is already
  // waiting when that command finishes.
  first->push(std::make_shared<callback_t>(&view(), [&] { log.push_back("second"); }));
  facade().second_driver().push(first);
  // No frame has run: push() itself drives the queue, so both callbacks were called before it
  // returned.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(first->finished);
  EXPECT_TRUE(facade().second_driver().inner->is_done());
}

TEST_F(CommandTest, AnEmptyCallbackOrPushStillGivesAHandle) {
  // A null callback is skipped, and the command finishes like any other moment command.
  auto empty = std::make_shared<callback_t>(&view(), nullptr);
  facade().first_driver().push(empty);
  EXPECT_TRUE(empty->finished);
  // A null node is replaced by a dummy, so the caller can chain on the result without checking it.
  const auto dummy = facade().first_driver().push(std::shared_ptr<velkor::driver::node_t>());
  ASSERT_NE(dummy, nullptr);
  EXPECT_NE(dynamic_cast<velkor::driver::dummy_t*>(dummy.get()), nullptr);
  EXPECT_FALSE(dummy->finished) << "a dummy finishes at its queue's next drive";
  frame(0.02);
  EXPECT_TRUE(dummy->finished);
}

TEST_F(CommandTest, FinishActsOnce) {
  int finishes = 0;
  // The callback is null, so the count comes from the on_finish() hook alone.
  struct Once : callback_t {
    Once(implement_t* owner, int* count) : callback_t(owner, nullptr), count(count) {}
    void on_finish() override { ++*count; }
    int* count;
  };
  auto node = std::make_shared<Once>(&view(), &finishes);
  // The command was never queued. The first call sets the finished state, and the second finds it
  // set and does not reach the hook.
  node->finish();
  node->finish();
  EXPECT_EQ(finishes, 1);
}

TEST_F(CommandTest, AnActorCallbackForAUnitWithoutActorFinishesWithoutCalling) {
  bool called = false;
  // No actor has been added for this unit. The command must still finish, or everything queued
  // behind it would wait for good.
  auto command = velkor::Interface::make_actor_moment(&view(), 0x20000005, [&](actor_t&) { called = true; });
  facade().first_driver().push(command);
  EXPECT_FALSE(called);
  EXPECT_TRUE(command->finished);
}

TEST_F(CommandTest, ASustainedActorCommandWithoutActorEndsWithNoActorAtOnce) {
  auto command = std::make_shared<CountingSustained>(&view(), 0x20000005);
  // Counted before the push, so an advancing role left behind by the command would show as a
  // difference.
  const std::size_t before = live_advancers();
  facade().second_driver().push(command);
  EXPECT_TRUE(command->finished);
  EXPECT_EQ(command->starts, 0);
  // end() runs although start() did not, so an end() override cannot rely on anything that start()
  // sets up.
  EXPECT_EQ(command->ends, 1);
  EXPECT_TRUE(command->ended_without_actor);
  // This frame gives the finished command a chance to be advanced by mistake.
  frame(0.02);
  EXPECT_EQ(command->advances, 0);
  EXPECT_EQ(live_advancers(), before);
}

TEST_F(CommandTest, FinishingACommandBeforeItsQueueReachesItEndsItWithoutStarting) {
  // No frame runs in this test, so the gate stays open and the command chained to it is not
  // reached.
  auto gate = facade().second_driver().push(std::make_shared<FrameCounter>(&view(), 1000));
  auto command = std::make_shared<CountingSustained>(&view(), 0x20000005);
  gate->push(command);
  command->finish();
  EXPECT_EQ(command->starts, 0);
  EXPECT_EQ(command->ends, 1);
  EXPECT_FALSE(command->started);
}

TEST_F(CommandTest, ASustainedCommandAdvancesOnlyWhileItRuns) {
  const std::size_t before = live_advancers();
  // The queue must be the sole owner, so the test keeps a weak reference and lets the block drop
  // the strong one.
  std::weak_ptr<FrameCounter> watched;
  {
    auto counter = std::make_shared<FrameCounter>(&view(), 3);
    watched = counter;
    facade().second_driver().push(counter);
  }
  // The push already started the command, so its role is registered before any frame has run.
  EXPECT_EQ(live_advancers(), before + 1);
  frame(0.02);
  frame(0.02);
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(watched.lock()->seen, 2);
  // The third advance reaches the count of 3, and the queue lets go of the command within the same
  // frame.
  frame(0.02);
  EXPECT_TRUE(watched.expired()) << "the queue held the last reference";
  frame(0.02);
  EXPECT_EQ(live_advancers(), before);
}

}  // namespace
