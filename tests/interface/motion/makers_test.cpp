// What the makers work out before a command exists: arcs, clamped times, facings and world
// points of unset cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "interface/death/dead.h"
#include "interface/motion/blur.h"
#include "interface/motion/fall.h"
#include "interface/motion/hiscale.h"
#include "interface/motion/horizontal_move.h"
#include "interface/motion/stepback_facing.h"
#include "interface/motion/makers.h"
#include "interface/motion/move2.h"
#include "interface/motion/recipro.h"
#include "interface/motion/stepback.h"
#include "interface/motion/toss.h"
#include "interface/motion/vertical_move.h"
#include "interface/speech/unit_wait.h"
#include "tests/battle/grid_fixture.h"

namespace {

using velkor::Interface::implement_t;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The lowest 32-bit integer marks a cell coordinate as not set. The makers must turn it into NaN
// and not into a far-away world coordinate.
constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);

// Makers hand back the base node type, and this gives the checks access to the fields of the
// concrete command. A command of another type is reported as a failure, and the pointer returned
// is null.
template <class T>
std::shared_ptr<T> As(std::shared_ptr<velkor::driver::node_t> made) {
  auto typed = std::dynamic_pointer_cast<T>(std::move(made));
  EXPECT_NE(typed, nullptr);
  return typed;
}

TEST(MakerStepBack, TheStepBackFacingIsTheDirectionsAngleAndAQuarterTurn) {
  for (std::int32_t direction = 0; direction < 8; ++direction) {
    const velkor::battle::grid_point_t step = velkor::battle::dir_step(static_cast<std::uint32_t>(direction));
    // The angle is computed in double and narrowed to float before the quarter turn is added. The
    // comparison below is exact, so the order of these roundings matters. Direction 4 steps along
    // z alone: atan2(1, 0) plus a quarter turn is pi.
    const auto expected = static_cast<float>(std::atan2(static_cast<double>(step.z), static_cast<double>(step.x))) +
                          1.5707964f;
    EXPECT_EQ(velkor::Interface::stepback_facing(direction), expected) << direction;
  }
  // Values outside 0 to 7 name no direction. NaN tells the step back that it has no final facing
  // to apply.
  for (const std::int32_t none : {8, 9, -1}) EXPECT_TRUE(std::isnan(velkor::Interface::stepback_facing(none))) << none;
}

class MakerCommands : public ::testing::Test {
 protected:
  // World points depend on the grid size, so it is fixed before a maker runs. The guard member
  // below is constructed before this body and is therefore in place when the size changes.
  MakerCommands() { velkor::battle::set_grid_size(8, 6); }

  battle_test::GridSizeGuard grid_;
  implement_t* view_ = nullptr;  // the makers only store it
};

// The arc passes through (0, 0), (0.5, h) and (1, 0) with x shifted by 1, so the coefficients are
// -4h, 12h and -8h. A height of 60 gives -240, 720 and -480, and a height of 0 gives an arc of
// zeros instead of an error. The shift is kept in u0, where the arc's parameter begins.
TEST_F(MakerCommands, TheTossArcIsFittedInDoubleThroughTheShiftedHalfwayPeak) {
  struct case_t {
    float h;
    double a, b, c;
  };
  const case_t cases[] = {{2.0f, -8.0, 24.0, -16.0}, {0.0f, 0.0, 0.0, 0.0}, {60.0f, -240.0, 720.0, -480.0}};
  for (const case_t& c : cases) {
    const auto toss = As<velkor::Interface::toss_t>(velkor::Interface::make_toss(view_, 1, c.h, 1.0, 0.5));
    EXPECT_DOUBLE_EQ(toss->a, c.a) << c.h;
    EXPECT_DOUBLE_EQ(toss->b, c.b) << c.h;
    EXPECT_DOUBLE_EQ(toss->c, c.c) << c.h;
    EXPECT_EQ(toss->u0, 1.0) << c.h;
    EXPECT_EQ(toss->duration, 0.5);
    EXPECT_TRUE(toss->take_along);
  }
}

// Values below the double epsilon are raised to it, including a positive one such as 1e-20, so
// scaled time keeps moving forward. NaN compares false with everything, and the bound has to be
// written so that it passes through and is not replaced.
TEST_F(MakerCommands, TheTimeScaleNeverStopsScaledTimeButKeepsNaN) {
  struct case_t {
    double k, stored;
  };
  const case_t cases[] = {{0.0, 2.220446049250313e-16},
                          {-1.0, 2.220446049250313e-16},
                          {-0.0, 2.220446049250313e-16},
                          {1e-20, 2.220446049250313e-16},
                          {0.5, 0.5},
                          {3.0, 3.0}};
  for (const case_t& c : cases) {
    EXPECT_EQ(As<velkor::Interface::launch_t>(velkor::Interface::make_launch(view_, 1, c.k))->time_scale, c.stored);
    EXPECT_EQ(As<velkor::Interface::subside_t>(velkor::Interface::make_subside(view_, 1, c.k))->time_scale, c.stored);
    EXPECT_EQ(As<velkor::Interface::drop_t>(velkor::Interface::make_drop(view_, 1, c.k))->time_scale, c.stored);
  }
  EXPECT_TRUE(std::isnan(As<velkor::Interface::launch_t>(velkor::Interface::make_launch(view_, 1, kNaN))->time_scale));
  EXPECT_TRUE(std::isnan(As<velkor::Interface::drop_t>(velkor::Interface::make_drop(view_, 1, kNaN))->time_scale));
  EXPECT_EQ(As<velkor::Interface::drop_t>(velkor::Interface::make_drop(view_, 1, 1.0))->floor, -52.5f);
  EXPECT_FALSE(As<velkor::Interface::subside_t>(velkor::Interface::make_subside(view_, 1, 1.0))->take_along);
  EXPECT_TRUE(As<velkor::Interface::launch_t>(velkor::Interface::make_launch(view_, 1, 1.0))->take_along);
}

// The sign tells a run's time per cell from a total in seconds: 0.25 s per cell is stored as
// -0.25, and the length of the way is multiplied in later, when the move starts.
TEST_F(MakerCommands, ARunTurnsItsSpeedIntoNegativeSecondsPerCell) {
  EXPECT_EQ(As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, 0.25))->duration, -0.25);
  const double clamped = As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, -4.0))->duration;
  EXPECT_EQ(clamped, 0.0);
  // An ordinary comparison cannot tell -0.0 from 0.0, so the sign bit is read. The speed of -4 is
  // first clamped to 0 and then negated.
  EXPECT_TRUE(std::signbit(clamped)) << "a negative speed gives -0.0";
  EXPECT_TRUE(std::isnan(As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, kNaN))->duration));
  EXPECT_EQ(As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, 1.0))->motion_kind, 111u);
  // A flight is given its total time, so there is no negation and a negative time is just clamped
  // to zero.
  EXPECT_EQ(As<velkor::Interface::fly_t>(velkor::Interface::make_fly(view_, 1, {2, 2}, -2.0))->duration, 0.0);
}

// A missing arc is what makes the move a dash along the floor. With a height of 1.5 the arc has
// the coefficients -4h, 12h and -8h, which are -6, 18 and -12, in the coordinate shifted by 1.
TEST_F(MakerCommands, TheDashStoresItsHopArcOnlyForAPositiveHeight) {
  EXPECT_FALSE(As<velkor::Interface::move2_t>(velkor::Interface::make_move2(view_, 1, {2, 2}, -1, 0.5, true, 0.0f))->hop);
  const auto hop = As<velkor::Interface::move2_t>(velkor::Interface::make_move2(view_, 1, {2, 2}, -1, 0.5, false, 1.5f));
  ASSERT_TRUE(hop->hop);
  EXPECT_FLOAT_EQ(hop->hop->a, -6.0f);
  EXPECT_FLOAT_EQ(hop->hop->b, 18.0f);
  EXPECT_FLOAT_EQ(hop->hop->c, -12.0f);
  EXPECT_EQ(hop->hop->shift, 1.0f);
  EXPECT_EQ(hop->dust_timer, 0.025);
  // The maker has not looked at the actor, so the starting point is unknown and is held as NaN.
  EXPECT_TRUE(std::isnan(hop->start_position.x));
}

// The three durations are stored as running sums, 0.2, then 0.2 + 0.3 = 0.5, then 0.5 + 0.5 = 1.0,
// so that one clock can be compared with each limit.
TEST_F(MakerCommands, OutAndHomeAddsItsTimesUp) {
  const auto move =
      As<velkor::Interface::recipro_t>(velkor::Interface::make_recipro(view_, 1, {4, 2}, {1.5f, 2.0f}, 0.2, 0.3, 0.5));
  EXPECT_EQ(move->T1, 0.2);
  EXPECT_EQ(move->T2, 0.5);
  EXPECT_EQ(move->T3, 1.0);
  // World x is measured from the middle of the 8 columns at five units a cell: (1.5 - 4) * 5 =
  // -12.5.
  EXPECT_EQ(move->P.x, (1.5f - 4.0f) * 5.0f);
  // Rows run against world z: row 2 of 6 is counted from the far end as 6 - 1 - 2 = 3, and taking
  // off half the rows leaves 0.
  EXPECT_EQ(move->B.z, ((6.0f - 1.0f - 2.0f) - 3.0f) * 5.0f);
}

// The coordinates are converted one by one, so an unset x leaves z usable and an unset z leaves x
// usable. Code that tests for NaN has to look at both.
TEST_F(MakerCommands, AnUnsetCellCoordinateGivesANaNWorldCoordinate) {
  const auto move =
      As<velkor::Interface::recipro_t>(velkor::Interface::make_recipro(view_, 1, {kUnset, 2}, {1.0f, 1.0f}, 0, 0, 0));
  EXPECT_TRUE(std::isnan(move->B.x));
  EXPECT_FALSE(std::isnan(move->B.z));
  const auto dash =
      As<velkor::Interface::move2_t>(velkor::Interface::make_move2(view_, 1, {3, kUnset}, -1, 0.5, false, 0.0f));
  EXPECT_FALSE(std::isnan(dash->target_position.x));
  EXPECT_TRUE(std::isnan(dash->target_position.z));
}

// Direction 8 is outside the eight valid ones, hence the NaN. The duration of 0 is raised to the
// double epsilon, which keeps elapsed time divided by duration defined.
TEST_F(MakerCommands, AStepBackWithoutDirectionGetsANaNFinalFacing) {
  const auto back =
      As<velkor::Interface::stepback_t>(velkor::Interface::make_stepback(view_, 1, {1.0f, 1.0f}, 8, 1.0f, 0.0));
  EXPECT_TRUE(std::isnan(back->final_facing));
  EXPECT_EQ(back->duration, 2.220446049250313e-16);
  EXPECT_TRUE(back->take_along);
}

// The root is taken once by the maker, so the command can compare it with the root of the current
// height. It is computed in double and then narrowed, as the exact comparison for 2 requires.
TEST_F(MakerCommands, TheHeightScalingKeepsTheRootOfItsReferenceHeight) {
  auto watched = std::make_shared<int>(0);
  struct case_t {
    float height;
    float root;
  };
  const case_t cases[] = {{4.0f, 2.0f}, {2.0f, static_cast<float>(std::sqrt(2.0))}, {0.0f, 0.0f}};
  for (const case_t& c : cases) {
    const auto scaling =
        As<velkor::Interface::hiscale_t>(velkor::Interface::make_hiscale(view_, 1, watched, c.height, 0.5f));
    EXPECT_EQ(scaling->root_height, c.root) << c.height;
    EXPECT_EQ(scaling->end_scale, 0.5f);
    EXPECT_TRUE(scaling->take_along);
  }
  // A negative height has no root, and the NaN is kept instead of being clamped to zero.
  EXPECT_TRUE(std::isnan(
      As<velkor::Interface::hiscale_t>(velkor::Interface::make_hiscale(view_, 1, watched, -1.0f, 1.0f))->root_height));
  const auto blur = As<velkor::Interface::blur_t>(velkor::Interface::make_blur(view_, 1, watched));
  EXPECT_FALSE(blur->take_along);
  EXPECT_EQ(blur->interval, 0.025);
  // The smallest positive normal double is just above zero: a frame without time does not use it
  // up, but the first frame with time does, and that makes the first afterimage.
  EXPECT_EQ(blur->countdown, 2.2250738585072014e-308);
  // The command holds a weak pointer. Watching must not keep the object alive, or the trail would
  // have no end.
  EXPECT_EQ(blur->watched.lock(), watched);
}

// Both commands must refuse to be taken along by the figure, in contrast to the toss, the launch
// and the step back above.
TEST_F(MakerCommands, WaitsAndDeathsRunOnTheCoresClock) {
  auto watched = std::make_shared<int>(0);
  const auto wait = As<velkor::Interface::unit_wait_t>(velkor::Interface::make_unit_wait(view_, 3, watched));
  EXPECT_FALSE(wait->take_along);
  EXPECT_EQ(wait->unit, 3);
  // The wait, too, refers to its object weakly, so the object's end can be seen.
  EXPECT_EQ(wait->watched.lock(), watched);
  const auto dead = As<velkor::Interface::dead_t>(velkor::Interface::make_dead(view_, 4, true));
  EXPECT_FALSE(dead->take_along);
  EXPECT_TRUE(dead->at_once);
}

}  // namespace
