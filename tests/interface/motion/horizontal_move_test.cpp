// Flights and runs: straight moves that arrive on time, boost the core near their end and hand
// their overshoot to the unit's next move.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/motion/horizontal_move.h"
#include "interface/motion/makers.h"
#include "puppet/puppet.h"
#include "tests/interface/motion/motion_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using motion_test::ExpectPoint;
using motion_test::kUnit;
using velkor::Interface::fly_t;
using velkor::Interface::horizontal_move_t;
using velkor::Interface::make_fly;
using velkor::Interface::make_run;
using velkor::Interface::run_t;

class RunMove : public motion_test::MotionFixture {};

// The core is boosted from 0.1 s before arrival, or at once when the move is shorter than that.
// The flight of 0.3 s has its switch at 0.2: frame 1 is at 0.125, frame 2 at 0.25 is boosted, and
// frame 3 at 0.375 arrives with 0.075 s left over.
TEST_F(RunMove, TimedMovesFollowTheirTableFrameByFrame) {
  struct case_t {
    const char* name;
    bool run;
    double value;  // seconds per cell for a run, seconds for a flight
    int frames_to_arrive;
    int first_boosted_frame;
    double overshoot;
  };
  // From cell (3, 2) to (5, 2): ten units, two cells. Frames of 0.125 s.
  const case_t cases[] = {
      {"flight of 0.5 s", false, 0.5, 4, 4, 0.0},         // switch at 0.4
      {"flight of 0.3 s", false, 0.3, 3, 2, 0.075},       // switch at 0.2
      {"run of 0.2 s per cell", true, 0.2, 4, 3, 0.1},    // 0.4 s, switch at 0.3
      {"run of 0 s per cell", true, 0.0, 1, 1, 0.125},    // at once
      {"run of negative speed", true, -3.0, 1, 1, 0.125}, // -0.0 seconds: at once
      {"flight of -1 s", false, -1.0, 1, 1, 0.125},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->set_position(World(3, 2));
    // Left-over time from the previous row would be taken up by the next move's start and shift
    // its frames.
    actor_->run_time = 0.0;
    // A booster still alive from the previous row would make the early frames look boosted.
    core_->booster.reset();
    auto command = c.run ? make_run(view(), kUnit, {5, 2}, c.value) : make_fly(view(), kUnit, {5, 2}, c.value);
    auto move = Start<horizontal_move_t>(command);
    const D3DXVECTOR3 from = World(3, 2);
    const D3DXVECTOR3 to = World(5, 2);
    for (int frame = 1; frame <= c.frames_to_arrive; ++frame) {
      EXPECT_FALSE(move->finished) << frame;
      Frame(*move, 0.125);
      EXPECT_EQ(boosted(), frame >= c.first_boosted_frame) << frame;
      const double t = std::min(0.125 * frame / move->duration, 1.0);
      // Dividing by a duration of 0.0 or -0.0 gives an infinity of either sign, so for these moves
      // the expected point is the target itself.
      const D3DXVECTOR3 expected = move->duration > 0.0 ? from + (to - from) * static_cast<float>(t) : to;
      ExpectPoint(actor_->position(), expected);
      EXPECT_TRUE(std::isfinite(actor_->position().x));
    }
    EXPECT_TRUE(move->finished);
    EXPECT_NEAR(actor_->run_time, c.overshoot, 1e-12);
    // Arriving also moves the actor's marker to the target cell, not just its figure.
    EXPECT_EQ(actor_->marker.cell[0], 5);
  }
}

// Zero and negative zero compare equal, so no elapsed time already reaches the duration. The move
// must end here without a division that would put NaN into the position.
TEST_F(RunMove, AFlightOfNegativeZeroInAFrameOfNoTimeArrivesAtOnce) {
  auto move = Start<fly_t>(make_fly(view(), kUnit, {5, 2}, -0.0));
  Frame(*move, 0.0);
  EXPECT_TRUE(move->finished);
  ExpectPoint(actor_->position(), World(5, 2));
  EXPECT_EQ(actor_->run_time, 0.0);
}

// The first flight leaves 0.375 - 0.3 = 0.075 s. The second takes 1/30 s of it, about 0.033, and
// the remainder is dropped, as the actor's run_time goes to zero. Its start already moves the
// figure by (1/30) / 0.5, a fifteenth of the way, before a frame is advanced.
TEST_F(RunMove, TheNextMoveTakesAtMostAThirtiethOfTheOvershootAndAsksForAnotherPass) {
  auto first = Start<fly_t>(make_fly(view(), kUnit, {4, 2}, 0.3));
  for (int i = 0; i < 3; ++i) Frame(*first, 0.125);
  ASSERT_TRUE(first->finished);
  EXPECT_NEAR(actor_->run_time, 0.075, 1e-12);
  // Cleared so that the flag checked below can only come from the start of the second flight.
  core_->again = false;
  auto second = Start<fly_t>(make_fly(view(), kUnit, {5, 2}, 0.5));
  EXPECT_DOUBLE_EQ(second->elapsed, 1.0 / 30.0);
  EXPECT_EQ(actor_->run_time, 0.0);
  EXPECT_TRUE(core_->again);
  const D3DXVECTOR3 from = World(4, 2);
  ExpectPoint(actor_->position(), from + (World(5, 2) - from) * static_cast<float>((1.0 / 30.0) / 0.5));
}

// The actor's list holds weak pointers, so an ended move shows as an expired entry and the entry
// itself may stay in the list.
TEST_F(RunMove, TheActorCountsAsMovingUntilTheMoveEnds) {
  auto move = Start<fly_t>(make_fly(view(), kUnit, {5, 2}, 0.25));
  ASSERT_EQ(actor_->movers.size(), 1u);
  EXPECT_FALSE(actor_->movers.back().expired());
  Frame(*move, 0.125);
  Frame(*move, 0.125);
  EXPECT_TRUE(actor_->movers.back().expired());
}

TEST_F(RunMove, TheRunMotionOutlivesTheRunByATenthOfASecond) {
  auto run = Start<run_t>(make_run(view(), kUnit, {4, 2}, 0.25));
  ASSERT_NE(run->motion, nullptr);
  // A weak pointer watches the motion without prolonging it. Once the run drops its own pointer on
  // arrival, the motion is alive just as long as something else holds it.
  const std::weak_ptr<const void> motion = run->motion;
  actor_->motions.push_back(std::make_shared<int>(1));
  Frame(*run, 0.25);
  ASSERT_TRUE(run->finished);
  EXPECT_EQ(run->motion, nullptr);
  EXPECT_FALSE(motion.expired()) << "kept for a moment after arriving";
  velkor::inputter::state_t state;
  state.dt = state.elapsed = 0.05;
  state.running = true;
  core_->advancers->advance_all(state);
  EXPECT_FALSE(motion.expired());
  // Two steps add up to 0.1 s, right on the limit where rounding could decide either way, so the
  // end is checked after the third step at 0.15 s.
  core_->advancers->advance_all(state);
  core_->advancers->advance_all(state);
  EXPECT_TRUE(motion.expired());
}

TEST_F(RunMove, AMoveWhoseActorIsGoneFinishesAtItsNextFrame) {
  auto move = Start<fly_t>(make_fly(view(), kUnit, {5, 2}, 0.5));
  // The actor has three owners here: the facade's view, the fixture's own view and the fixture's
  // pointer. The weak pointer then confirms that no further owner is left, before the move gets
  // its frame.
  facade_->view->actors.erase(kUnit);
  view_->actors.erase(kUnit);
  const std::weak_ptr<velkor::Interface::actor_t> gone = actor_;
  actor_.reset();
  ASSERT_TRUE(gone.expired());
  Frame(*move, 0.125);
  EXPECT_TRUE(move->finished);
}

TEST_F(RunMove, AFigureCarryingARunningMoveStepsWithoutAllocating) {
  // A duration of 1000 s keeps the flight under way through all the frames, so arriving plays no
  // part in the count.
  auto move = Start<fly_t>(make_fly(view(), kUnit, {5, 2}, 1000.0));
  velkor::puppet::implement_t& figure = *actor_->puppet->get();
  velkor::inputter::state_t frame;
  frame.dt = frame.elapsed = 1.0 / 60.0;
  frame.running = true;
  // The first update stays outside the count, which covers the steady frames that follow. It also
  // explains the 11 frames in the elapsed time at the end.
  figure.update(frame.elapsed, &frame);
  const D3DXVECTOR3 before = actor_->position();
  const test_support::AllocationCount allocations;
  for (int i = 0; i < 10; ++i) figure.update(frame.elapsed, &frame);
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_NE(actor_->position().x, before.x) << "the figure carried the move";
  EXPECT_DOUBLE_EQ(move->elapsed, 11.0 / 60.0);
}

TEST_F(RunMove, ARunAfterAnotherArrivesAndLetsItsMotionGoWithoutAllocating) {
  // Back and forth between cells 3 and 4; what each run leaves behind counts until it is gone.
  const auto run_there_and_settle = [&](velkor::battle::grid_point_t target) {
    // Starting a run happens before the counter exists, so what a start allocates is not held
    // against the arrival.
    auto run = Start<run_t>(make_run(view(), kUnit, target, 0.25));
    const std::weak_ptr<const void> motion = run->motion;
    const test_support::AllocationCount allocations;
    Frame(*run, 0.25);
    EXPECT_TRUE(run->finished);
    EXPECT_TRUE(boosted());
    EXPECT_FALSE(motion.expired()) << "kept a moment after arriving";
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 0.05;
    state.running = true;
    // Six steps of 0.05 s make 0.3 s, well past the tenth of a second for which the motion is
    // kept.
    for (int i = 0; i < 6; ++i) core_->advancers->advance_all(state);
    EXPECT_TRUE(motion.expired());
    // Read before the deferred list is cleared, so that the clean-up and the checks after it do
    // not enter the result.
    const long count = allocations.count();
    core_->deferred.clear();  // as the core does after its draw
    EXPECT_FALSE(boosted());
    return count;
  };
  // The first two runs go there and back to warm up, and their counts are ignored. The third
  // repeats the first from the same cell and has to do without allocating.
  run_there_and_settle({4, 2});
  run_there_and_settle({3, 2});
  EXPECT_EQ(run_there_and_settle({4, 2}), 0);
  ExpectPoint(actor_->position(), World(4, 2));
}

}  // namespace
