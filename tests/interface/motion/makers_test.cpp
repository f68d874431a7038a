// What the makers work out before a command exists: arcs, clamped times, facings and world
// points of unset cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "interface/motion/horizontal_move.h"
#include "interface/motion/maker_values.h"
#include "interface/motion/makers.h"
#include "interface/motion/move2.h"
#include "interface/motion/recipro.h"
#include "interface/motion/stepback.h"
#include "tests/battle/grid_fixture.h"

namespace {

using velkor::Interface::implement_t;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);

template <class T>
std::shared_ptr<T> As(std::shared_ptr<velkor::driver::node_t> made) {
  auto typed = std::dynamic_pointer_cast<T>(std::move(made));
  EXPECT_NE(typed, nullptr);
  return typed;
}

TEST(MakerValues, TheTossArcIsFittedThroughTheShiftedHalfwayPeak) {
  struct case_t {
    double h, a, b, c;
  };
  const case_t cases[] = {{2.0, -8.0, 24.0, -16.0}, {0.0, 0.0, 0.0, 0.0}, {60.0, -240.0, 720.0, -480.0}};
  for (const case_t& c : cases) {
    const velkor::Interface::toss_arc_t arc = velkor::Interface::fit_toss_arc(c.h);
    EXPECT_DOUBLE_EQ(arc.a, c.a) << c.h;
    EXPECT_DOUBLE_EQ(arc.b, c.b) << c.h;
    EXPECT_DOUBLE_EQ(arc.c, c.c) << c.h;
    EXPECT_EQ(arc.shift, 1.0) << c.h;
    EXPECT_NEAR(arc.at(0.0), 0.0, 1e-12) << c.h;
    EXPECT_NEAR(arc.at(0.5), c.h, 1e-12) << c.h;
    EXPECT_NEAR(arc.at(1.0), 0.0, 1e-12) << c.h;
  }
}

TEST(MakerValues, TheTimeScaleNeverStopsScaledTimeButKeepsNaN) {
  struct case_t {
    double k, stored;
  };
  const case_t cases[] = {{0.0, 2.220446049250313e-16},
                          {-1.0, 2.220446049250313e-16},
                          {-0.0, 2.220446049250313e-16},
                          {1e-20, 2.220446049250313e-16},
                          {0.5, 0.5},
                          {3.0, 3.0}};
  for (const case_t& c : cases) EXPECT_EQ(velkor::Interface::clamp_time_scale(c.k), c.stored) << c.k;
  EXPECT_TRUE(std::isnan(velkor::Interface::clamp_time_scale(kNaN)));
}

TEST(MakerValues, TheStepBackFacingIsTheDirectionsAngleAndAQuarterTurn) {
  for (std::int32_t direction = 0; direction < 8; ++direction) {
    const velkor::battle::grid_point_t step = velkor::battle::dir_step(static_cast<std::uint32_t>(direction));
    const auto expected = static_cast<float>(std::atan2(static_cast<double>(step.z), static_cast<double>(step.x))) +
                          1.5707964f;
    EXPECT_EQ(velkor::Interface::stepback_facing(direction), expected) << direction;
  }
  for (const std::int32_t none : {8, 9, -1}) EXPECT_TRUE(std::isnan(velkor::Interface::stepback_facing(none))) << none;
}

class MakerCommands : public ::testing::Test {
 protected:
  MakerCommands() { velkor::battle::set_grid_size(8, 6); }

  battle_test::GridSizeGuard grid_;
  implement_t* view_ = nullptr;  // the makers only store it
};

TEST_F(MakerCommands, ARunTurnsItsSpeedIntoNegativeSecondsPerCell) {
  EXPECT_EQ(As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, 0.25))->duration, -0.25);
  const double clamped = As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, -4.0))->duration;
  EXPECT_EQ(clamped, 0.0);
  EXPECT_TRUE(std::signbit(clamped)) << "a negative speed gives -0.0";
  EXPECT_TRUE(std::isnan(As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, kNaN))->duration));
  EXPECT_EQ(As<velkor::Interface::run_t>(velkor::Interface::make_run(view_, 1, {2, 2}, 1.0))->motion_kind, 111u);
  EXPECT_EQ(As<velkor::Interface::fly_t>(velkor::Interface::make_fly(view_, 1, {2, 2}, -2.0))->duration, 0.0);
}

TEST_F(MakerCommands, TheDashStoresItsHopArcOnlyForAPositiveHeight) {
  EXPECT_FALSE(As<velkor::Interface::move2_t>(velkor::Interface::make_move2(view_, 1, {2, 2}, -1, 0.5, true, 0.0f))->hop);
  const auto hop = As<velkor::Interface::move2_t>(velkor::Interface::make_move2(view_, 1, {2, 2}, -1, 0.5, false, 1.5f));
  ASSERT_TRUE(hop->hop);
  EXPECT_FLOAT_EQ(hop->hop->a, -6.0f);
  EXPECT_FLOAT_EQ(hop->hop->b, 18.0f);
  EXPECT_FLOAT_EQ(hop->hop->c, -12.0f);
  EXPECT_EQ(hop->hop->s, 1.0f);
  EXPECT_EQ(hop->dust_timer, 0.025);
  EXPECT_TRUE(std::isnan(hop->start_position.x));
}

TEST_F(MakerCommands, OutAndHomeAddsItsTimesUp) {
  const auto move =
      As<velkor::Interface::recipro_t>(velkor::Interface::make_recipro(view_, 1, {4, 2}, {1.5f, 2.0f}, 0.2, 0.3, 0.5));
  EXPECT_EQ(move->T1, 0.2);
  EXPECT_EQ(move->T2, 0.5);
  EXPECT_EQ(move->T3, 1.0);
  EXPECT_EQ(move->P.x, (1.5f - 4.0f) * 5.0f);
  EXPECT_EQ(move->B.z, ((6.0f - 1.0f - 2.0f) - 3.0f) * 5.0f);
}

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

TEST_F(MakerCommands, AStepBackWithoutDirectionGetsANaNFinalFacing) {
  const auto back =
      As<velkor::Interface::stepback_t>(velkor::Interface::make_stepback(view_, 1, {1.0f, 1.0f}, 8, 1.0f, 0.0));
  EXPECT_TRUE(std::isnan(back->final_facing));
  EXPECT_EQ(back->duration, 2.220446049250313e-16);
  EXPECT_TRUE(back->take_along);
}

}  // namespace
