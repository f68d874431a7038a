// Driver chains: queueing, starting on finish, joins and the container's done callback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/driver/driver.h"
#include "scene/node/advancer.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using velkor::driver::node_t;

// Builds chains of nodes on a queue and reads the order of events from a log the steps share. A
// node pushed on the queue starts at once, while one pushed on an unfinished node waits there
// until that node finishes or is destroyed. A join hangs one stopper on the open ends of the
// chains, so what is pushed on the stopper runs after them. When nothing is left, drive() returns
// false and on_done is called.
struct Step : node_t {
  Step(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  void on_drive() override { log->push_back(name + " start"); }
  void on_finish() override { log->push_back(name + " finish"); }
  std::string name;
  std::vector<std::string>* log;
};

struct DriverWorld {
  // Declared before the queue, whose initializer takes it: members are built in this order and
  // destroyed in reverse.
  velkor::advancer::container_t advancers;
  std::shared_ptr<velkor::driver::container_t> queue =
      std::make_shared<velkor::driver::container_t>(advancers, INT32_MIN + 2);
  std::vector<std::string> log;
  int done_calls = 0;

  DriverWorld() {
    // The callback keeps this, so a world must stay where it was built while its queue can still
    // call it.
    queue->on_done = [this] { ++done_calls; };
  }
  std::shared_ptr<Step> step(const char* name) { return std::make_shared<Step>(name, &log); }
  bool drive() { return queue->drive(1.0 / 60.0); }
};

TEST(DriverChain, AChainStartsEachStepInTheCallThatFinishedItsPredecessor) {
  DriverWorld w;
  auto a = w.step("a");
  auto b = w.step("b");
  auto c = w.step("c");
  // push() returns the node it was given, so each call hangs the next step on the previous one and
  // only a starts here.
  w.queue->push(a)->push(b)->push(c);
  EXPECT_EQ(w.log, (std::vector<std::string>{"a start"}));
  a->finish();
  EXPECT_EQ(w.log, (std::vector<std::string>{"a start", "a finish", "b start"}));
  b->finish();
  c->finish();
  EXPECT_EQ(w.log.back(), "c finish");
  EXPECT_TRUE(w.queue->inner->is_done());
  EXPECT_FALSE(w.drive());
  EXPECT_EQ(w.done_calls, 1);
}

TEST(DriverChain, PushingOntoAFinishedNodeStartsAtOnceOrNotAtAllWhenItsContainerIsGone) {
  DriverWorld w;
  auto a = w.step("a");
  w.queue->push(a);
  a->finish();
  auto b = w.step("b");
  a->push(b);
  EXPECT_TRUE(b->started);

  auto orphan = w.step("orphan");
  {
    DriverWorld other;
    // The orphan logs into w, not into other, so its log pointer stays good after other is
    // destroyed at the end of the block.
    other.queue->push(orphan);
    orphan->finish();
  }
  auto late = w.step("late");
  // The push still hands back its argument, but no container is left to start it in.
  EXPECT_EQ(orphan->push(late), late);
  EXPECT_FALSE(late->started);
}

TEST(DriverChain, EmptyPushStartsADummyThatFinishesOnTheNextDriveAndFiresOnDone) {
  DriverWorld w;
  auto dummy = w.queue->push(std::shared_ptr<node_t>());
  ASSERT_NE(dummy, nullptr);
  EXPECT_TRUE(dummy->started);
  EXPECT_FALSE(dummy->finished);
  // With this handle gone the test no longer holds the dummy, and a single drive both finishes it
  // and reports the queue done.
  dummy.reset();
  EXPECT_FALSE(w.drive());
  EXPECT_EQ(w.done_calls, 1);
}

TEST(DriverChain, JoinAllWaitsForEveryChainEndToBeDestroyed) {
  DriverWorld w;
  std::vector<std::shared_ptr<Step>> ends;
  for (const char* name : {"x", "y", "z"}) {
    auto first = w.step(name);
    w.queue->push(first);
    ends.push_back(first);
  }
  auto join = w.queue->join_all();
  auto after = w.step("after");
  join->push(after);
  // Finishing the leaves is not enough for the join: ends still owns all three, and the stopper
  // waits for their destruction.
  for (auto& end : ends) end->finish();
  w.drive();
  EXPECT_FALSE(after->started) << "finished leaves that are still held keep the stopper waiting";
  ends.clear();
  w.drive();
  w.drive();
  EXPECT_TRUE(after->started);
}

TEST(DriverChain, SecondJoinWaitsForTheFirstJoinsStopper) {
  DriverWorld w;
  auto a = w.step("a");
  w.queue->push(a);
  auto first = w.queue->join_all();
  auto second = w.queue->join_all();
  // When the second join is made, the first stopper is the open end of a's chain, so the second
  // hangs there and not on a.
  ASSERT_EQ(first->waiting.size(), 1u);
  EXPECT_EQ(first->waiting[0], second);
}

TEST(DriverChain, JoinIfCollectsOnlyLeavesBelowAMatchingNode) {
  DriverWorld w;
  auto unit_a = w.step("unit a");
  auto unit_b = w.step("unit b");
  w.queue->push(unit_a);
  w.queue->push(unit_b);
  auto a_next = w.step("a next");
  unit_a->push(a_next);
  // The unchecked cast holds because only Steps have been queued so far. The chain of unit a ends
  // in a_next, so the stopper hangs there, while unit b gets nothing.
  auto join = w.queue->join_if([](const node_t& node) { return static_cast<const Step&>(node).name == "unit a"; });
  ASSERT_NE(join, nullptr);
  EXPECT_EQ(a_next->waiting.size(), 1u);
  EXPECT_TRUE(unit_b->waiting.empty());
}

TEST(DriverChain, JoinsOnAnIdleContainer) {
  DriverWorld w;
  auto dummy = w.queue->join_all();
  EXPECT_TRUE(dummy->started);
  auto stopper = w.queue->join_all_stopper();
  auto after = w.step("after");
  stopper->push(after);
  dummy.reset();
  int drives = 0;
  // The limit of four drives ends the loop even if after never starts; the check below then asks
  // for two at most.
  while (!after->started && drives < 4) {
    w.drive();
    ++drives;
  }
  EXPECT_TRUE(after->started);
  EXPECT_LE(drives, 2);
}

TEST(DriverChain, ANodeFinishedBeforeItsTurnPassesItOnAndLeavesTheContainerDone) {
  DriverWorld w;
  auto a = w.step("a");
  auto b = w.step("b");
  auto c = w.step("c");
  w.queue->push(a)->push(b)->push(c);
  // A waiting node can be finished early. This logs b finish without a start, but c still waits
  // until a finishes.
  b->finish();
  a->finish();
  // b never runs again; c starts in its place.
  EXPECT_EQ(w.log, (std::vector<std::string>{"a start", "b finish", "a finish", "c start"}));
  c->finish();
  EXPECT_TRUE(w.queue->inner->is_done());
  EXPECT_FALSE(w.drive());
  EXPECT_EQ(w.done_calls, 1);
}

TEST(DriverChain, DestroyedUnfinishedNodeStartsItsWaitingNodesWithBaseFinish) {
  DriverWorld w;
  auto a = w.step("a");
  auto b = w.step("b");
  a->push(b);
  a->started = true;  // as if started elsewhere, never finished
  // a was never pushed on the queue, so it is given its container by hand; starting b needs a
  // living one.
  a->container = w.queue->inner;
  // The Step part is already destroyed when the base destructor runs, so Step's on_finish is not
  // called and the log has no "a finish".
  a.reset();
  EXPECT_TRUE(b->started);
  EXPECT_EQ(w.log, (std::vector<std::string>{"b start"}));
}

TEST(DriverChain, DestroyingTheContainerLeavesAnOrphanThatDoesNothing) {
  DriverWorld w;
  auto a = w.step("a");
  w.queue->push(a);
  // This extra owner keeps the inner container alive past its queue, so that advance() can be
  // called on it with a null owner.
  std::shared_ptr<velkor::driver::detail::container_t> inner = w.queue->inner;
  w.queue.reset();
  EXPECT_EQ(inner->owner, nullptr);
  inner->advance(velkor::inputter::state_t{});  // must not touch the gone container
  EXPECT_EQ(w.done_calls, 0);
}

// A battle turn queues hundreds of orders on the view: played again, the same chains, their joins
// and their running list ask the heap for nothing.
TEST(DriverChain, ChainsPlayedAgainAllocateNothing) {
  struct Quiet : node_t {};
  DriverWorld w;
  std::vector<std::shared_ptr<node_t>> held;
  // A round holds 4 chains of 11 nodes, 44 handles, so 64 places are enough and clear() keeps them
  // for the next round.
  held.reserve(64);
  const auto play = [&] {
    for (int chain = 0; chain < 4; ++chain) {
      std::shared_ptr<node_t> tail = w.queue->push(velkor::driver::make_node<Quiet>());
      held.push_back(tail);
      for (int i = 0; i < 10; ++i) held.push_back(tail = tail->push(velkor::driver::make_node<Quiet>()));
    }
    const std::shared_ptr<node_t> after = w.queue->join_all_stopper()->push(std::shared_ptr<node_t>());
    // The nodes are held in chain order, so each finish starts the node that the next turn of the
    // loop finishes.
    for (const std::shared_ptr<node_t>& node : held) node->finish();
    held.clear();
    for (int frame = 0; frame < 10 && w.drive(); ++frame) {
    }
    return after->finished && w.queue->inner->is_done();
  };
  // Two rounds are played before counting, so that storage kept for reuse is already there in the
  // third.
  ASSERT_TRUE(play());
  ASSERT_TRUE(play());
  const test_support::AllocationCount count;
  // The result is stored and checked later, which keeps the test macros out of the counted
  // stretch.
  const bool finished = play();
  EXPECT_EQ(count.count(), 0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(w.done_calls, 3);
}

TEST(DriverChain, LongChainsJoinWithoutRecursion) {
  DriverWorld w;
  auto head = w.step("head");
  w.queue->push(head);
  std::shared_ptr<node_t> tail = head;
  // With 100000 links, a join that called itself once per link to find the end would risk running
  // out of stack.
  for (int i = 0; i < 100000; ++i) tail = tail->push(std::make_shared<Step>("link", &w.log));
  auto join = w.queue->join_all();
  EXPECT_EQ(tail->waiting.size(), 1u);
  EXPECT_EQ(tail->waiting[0], join);
  w.queue.reset();
}

}  // namespace
