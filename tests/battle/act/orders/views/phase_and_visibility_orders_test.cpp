// The discard, visibility and phase orders played on the recording view under a fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/runner.h"
#include "battle/act/orders/actors/step_parity.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "tests/battle/act/play_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Plays discard, visibility and phase orders and checks either when an object is let go or which
// commands the view logged. The lifetime tests keep only a weak pointer, hand the object to an
// order and drive both queues frame by frame until the pointer expires; the fake time at that
// point is the result. Other tests compare logged numbers, or look at the runner and the step
// parity directly. A table's cases share one view and clock, so a timed case has to rewind the
// clock and leave the queues idle.
constexpr std::int32_t kFive = 5;
// Four frames of 1/64 s, 0.0625 s in all: handing over from node to node can cost whole frames, so
// a release due at 0.5 s is accepted up to 0.5625 s.
constexpr double kSlack = 4 * act_test::kFrame;

class OrderTest : public act_test::PlayFixture {
 protected:
  // A turn of unit 5 pending in the second queue until 0.5 s.
  void PendFive() { view.turn(*view.wait_time(view.second_driver(), 0.5), kFive, 0, false, false); }

  // When the object was let go, in driven seconds; -1 while it lives after `limit`.
  double ReleasedAt(const std::weak_ptr<void>& object, double limit = 3.0) {
    while (!object.expired() && view.now < limit) {
      // The clock moves before the queues are driven, since a wait compares view.now with its end
      // when its frame comes.
      view.now += act_test::kFrame;
      view.first_driver().drive(act_test::kFrame);
      view.second_driver().drive(act_test::kFrame);
    }
    // -1 lies far outside the slack of the times expected here, so an object that is not released
    // fails the caller's check.
    return object.expired() ? view.now : -1.0;
  }

  // The commands of one operation the view ran, whatever their queue.
  std::vector<played_command_t> Logged(const std::string& operation) {
    // This hides the fixture's method of the same name: it drives the queues first, so a test can
    // ask right after play_orders.
    Drive();
    std::vector<played_command_t> out;
    // Taken by value: the queue name is emptied in the copy, to match expected commands written
    // with an empty queue, and the view's log stays as it was.
    for (played_command_t command : view.play_log) {
      command.queue.clear();
      if (command.operation == operation) out.push_back(command);
    }
    return out;
  }
};

TEST_F(OrderTest, ADiscardLetsItsObjectsGoAtItsUnitsDiscardPoint) {
  PendFive();
  auto object = std::make_shared<int>(1);
  const std::weak_ptr<void> watched = object;
  // The object was moved into the order and the list is a temporary, so after this statement only
  // what the play left behind can keep the object alive.
  act::play_orders(&view, {std::make_shared<act::discard_t>(kFive, std::move(object))});
  EXPECT_NEAR(ReleasedAt(watched), 0.5, kSlack) << "behind the unit's pending turn";
}

TEST_F(OrderTest, AnEmptyDiscardMakesNothingAndLeavesTheChain) {
  auto empty = std::make_shared<act::discard_t>(std::vector<std::shared_ptr<void>>{});
  empty->subject = kFive;
  // Subject and chain are set so that a played order would leave a node for unit 5 in last_nodes;
  // that is what makes the empty last_nodes below telling.
  empty->chained = 1;
  act::runner_t runner(&view);
  empty->play(runner);
  EXPECT_TRUE(runner.last_nodes.empty());
  EXPECT_TRUE(empty->pending) << "its play never ran";
  EXPECT_TRUE(view.play_log.empty());
}

TEST_F(OrderTest, AWaitedDiscardWaitsOnlyForAPositiveDelay) {
  // 0.75 adds to the unit's pending 0.5 and releases at 1.25 s; 0.0 and -1.0 both release at 0.5
  // s, so a negative delay counts as none.
  for (const double delay : {0.75, 0.0, -1.0}) {
    SCOPED_TRACE(delay);
    // ReleasedAt answers the absolute clock, so each delay has to start from 0 again.
    view.now = 0.0;
    PendFive();
    auto object = std::make_shared<int>(1);
    const std::weak_ptr<void> watched = object;
    act::play_orders(&view, {std::make_shared<act::waited_discard_t>(kFive, std::move(object), delay)});
    EXPECT_NEAR(ReleasedAt(watched), 0.5 + (delay > 0.0 ? delay : 0.0), kSlack);
    // Runs out whatever is still queued, so that the next delay meets idle queues.
    Drive();
  }
}

TEST_F(OrderTest, ADiscardIsTheDiscardPointOfItsUnitsLaterChainedOrders) {
  // No turn of unit 5 is pending here, so the later discard can owe its 1.0 s only to this one's
  // delay.
  auto first = std::make_shared<act::waited_discard_t>(kFive, std::make_shared<int>(1), 1.0);
  first->chained = 1;
  auto later_object = std::make_shared<int>(2);
  const std::weak_ptr<void> watched = later_object;
  auto later = std::make_shared<act::discard_t>(kFive, std::move(later_object));
  later->chained = 1;
  act::orders_t batch{std::move(first), std::move(later)};
  act::play_orders(&view, batch);
  // Drops the test's own hold on the orders, so that a surviving order cannot blur when the object
  // really goes.
  batch.clear();
  EXPECT_NEAR(ReleasedAt(watched), 1.0, kSlack) << "once played, the discard's command holds the objects";
}

TEST_F(OrderTest, OnEnemyLeavesABatchWithoutAHoldAsItWas) {
  act::runner_t runner(&view);
  auto stopper = std::make_shared<velkor::driver::stopper_t>();
  runner.step_stopper = stopper;
  auto start = std::make_shared<act::on_enemy_t>();
  // hold_used keeps its default here, unlike in the next test; pending still turns false, so the
  // order did play.
  start->play(runner);
  EXPECT_EQ(runner.step_stopper, stopper) << "no hold was pushed";
  EXPECT_FALSE(start->pending);
}

TEST_F(OrderTest, OnEnemyMakesTheEnemiesWaitForTheActionsStopper) {
  auto gate = std::make_shared<int>(0);
  {
    act::runner_t runner(&view);
    runner.hold_used = 1;
    auto stopper = GatedStopper(gate);
    runner.step_stopper = stopper;
    act::on_enemy_t start;
    start.play(runner);
    ASSERT_TRUE(runner.step_stopper);
    EXPECT_NE(runner.step_stopper, stopper) << "a new stopper watches the old one";
    EXPECT_EQ(runner.step_stopper->watched.size(), 1u);
    EXPECT_EQ(runner.step_stopper->watched.front().lock(), stopper);
    // The probe hangs on a move noted after the switch, so it falls under the runner's new
    // stopper. The runner and the local stopper end with this block, before a frame is driven.
    view.callback(*runner.note_move(kFive), "probe", kFive, {}, {});
  }
  EXPECT_TRUE(RanOnlyAfterTheGate(gate, "probe")) << "the enemy's step waits while the action's stopper stands";
}

TEST_F(OrderTest, HidesPassOverEntriesWhoseOwnerHasGone) {
  auto kept = std::make_shared<int>(0);
  // The temporary owner dies at the end of this statement, so the entry for unit 6 carries an
  // already expired pointer.
  std::weak_ptr<void> gone = std::make_shared<int>(0);
  std::vector<act::hides_t::entry_t> entries{{5, 0.25, kept}, {6, 0.5, gone}, {7, 0.0, kept}};
  act::play_orders(&view, {std::make_shared<act::hides_t>(std::move(entries), 1)});
  const auto hides = Logged("hide");
  ASSERT_EQ(hides.size(), 2u);
  EXPECT_EQ(hides[0], (played_command_t{"", "hide", 5, {1.0, 1.0, 0.0, -1.0, 0.25}, ""}));
  // Unit 7 follows directly on unit 5: a skipped entry does not end the pass, and a number of 0.0
  // is no reason to skip.
  EXPECT_EQ(hides[1].serial, 7);
}

TEST_F(OrderTest, HideShowAndScopeHandTheirFieldsToTheView) {
  auto owner = std::make_shared<int>(0);
  auto sight = std::make_shared<unsigned int>(0);
  auto hide = std::make_shared<act::hide_t>(owner, 0.5, kFive, 2, 1);
  auto show = std::make_shared<act::show_t>(owner, kFive, 1, 0);
  show->option_b = 1;
  auto scope = std::make_shared<act::scope_t>();
  scope->size = 3;
  scope->holder = sight;
  scope->mode = 1;
  act::play_orders(&view, {hide, show, scope});
  // The hide's 2 arrives as the fourth number and its 0.5 as the last. at() throws when the
  // command is missing, so a lost command fails the test instead of reading past the end.
  EXPECT_EQ(Logged("hide").at(0), (played_command_t{"", "hide", kFive, {1.0, 1.0, 0.0, 2.0, 0.5}, ""}));
  EXPECT_EQ(Logged("show").at(0), (played_command_t{"", "show", kFive, {1.0, 0.0, 1.0, 1.0}, ""}));
  EXPECT_EQ(Logged("show_scope").at(0), (played_command_t{"", "show_scope", 0, {3.0, 1.0, 1.0}, ""}));
}

TEST_F(OrderTest, OnlyATurnEndThatAdvancedTheWorldResetsTheStepParity) {
  // The parity outlives the test, so its value is put back at the end.
  const std::int32_t saved = act::step_parity();
  for (const auto& [world_counted, parity] : {std::pair{false, -1}, std::pair{true, 0}}) {
    // Written before each play, so that a remaining -1 means untouched and 0 means reset.
    act::step_parity() = -1;
    act::play_orders(&view, {std::make_shared<act::turnend_t>(true, world_counted)});
    EXPECT_EQ(act::step_parity(), parity);
  }
  EXPECT_TRUE(view.play_log.empty()) << "the turn end makes no command";
  act::step_parity() = saved;
}

}  // namespace
