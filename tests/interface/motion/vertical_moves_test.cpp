// The figure's vertical moves: the launch off the floor, the toss in an arc, the fall onto the
// floor and the drop through it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interface/motion/fall.h"
#include "interface/motion/toss.h"
#include "interface/motion/vertical_move.h"
#include "puppet/puppet.h"
#include "tests/interface/motion/figure_commands_fixture.h"

namespace {

using namespace figure_test;
using velkor::Interface::drop_t;
using velkor::Interface::launch_t;
using velkor::Interface::subside_t;
using velkor::Interface::toss_t;

class TossTest : public FigureCommandFixture {};

// Scale 2 halves the time needed: a quarter of kDuration already covers half of the 60 units, and
// two quarters complete the launch.
TEST_F(TossTest, LaunchLiftsToSixtyInItsScaledTime) {
  auto launch = Start(std::make_shared<launch_t>(view_.get(), kUnit, 2.0));
  Frame(launch_t::kDuration / 4.0);
  EXPECT_FLOAT_EQ(Height(), 30.0f) << "twice as fast at time scale 2";
  EXPECT_FALSE(launch->finished);
  Frame(launch_t::kDuration / 4.0);
  EXPECT_EQ(Height(), 60.0f);
  EXPECT_TRUE(launch->finished);
}

TEST_F(TossTest, LaunchAtTimeScaleZeroOrBelowBarelyMoves) {
  // A scale of zero or less is replaced by the machine epsilon of a double, so the launch still
  // creeps upwards but does not end within the frame.
  for (const double scale : {0.0, -1.0}) {
    auto launch = Start(std::make_shared<launch_t>(view_.get(), kUnit, scale));
    EXPECT_EQ(launch->time_scale, 2.220446049250313e-16) << scale;
    Frame(1.0);
    EXPECT_GT(Height(), 0.0f) << scale;
    EXPECT_LT(Height(), 1e-10f) << scale;
    EXPECT_FALSE(launch->finished) << scale;
    // The launch would not end by itself in this test, so it is ended by hand and the height put
    // back to the floor before the next scale is tried.
    launch->finish();
    SetHeight(0.0f);
  }
}

TEST_F(TossTest, ArcRisesToItsHeightHalfWayAndSpanOneComesBackToTheFloor) {
  SetHeight(7.0f);  // the arc's heights are absolute
  auto toss = Start(std::make_shared<toss_t>(view_.get(), kUnit, 2.0f, 1.0, 1.0));
  // The elimination divides by 0.75 and 1/3 on the way: close, not exact.
  EXPECT_DOUBLE_EQ(toss->a, -8.0);
  // The three values fit a*u*u + b*u + c with u running from u0 = 1 to 2: u = 1 gives -8 + 24 - 16
  // = 0, u = 1.5 gives -18 + 36 - 16 = 2, and u = 2 gives 0 again.
  EXPECT_DOUBLE_EQ(toss->b, 24.0);
  EXPECT_DOUBLE_EQ(toss->c, -16.0);
  EXPECT_EQ(toss->u0, 1.0);
  Frame(0.25);
  EXPECT_FLOAT_EQ(Height(), 1.5f);
  Frame(0.25);
  EXPECT_FLOAT_EQ(Height(), 2.0f);
  // This brings the total to 1.25 s for a toss of 1 s. The overshoot must stop at the arc's end,
  // not follow the curve below the floor.
  Frame(0.75);
  EXPECT_EQ(Height(), 0.0f);
  EXPECT_TRUE(toss->finished);
}

TEST_F(TossTest, HalfSpanOnlyRises) {
  // Span 0.5 ends the arc at its peak, so the figure is left at the full height of 3 when the 0.4
  // s are over.
  auto toss = Start(std::make_shared<toss_t>(view_.get(), kUnit, 3.0f, 0.5, 0.4));
  Frame(0.4);
  EXPECT_FLOAT_EQ(Height(), 3.0f);
  EXPECT_TRUE(toss->finished);
}

TEST_F(TossTest, PausedFramesHoldTheArcAndAGoneActorEndsIt) {
  auto toss = Start(std::make_shared<toss_t>(view_.get(), kUnit, 2.0f, 1.0, 1.0));
  Frame(0.5, false);
  EXPECT_EQ(Height(), 0.0f);
  EXPECT_EQ(toss->elapsed, 0.0);
  auto launch = Start(std::make_shared<launch_t>(view_.get(), kUnit, 1.0));
  // Both the view's entry and the test's own reference are dropped, so the test does not keep the
  // actor alive. The following frame is only 0.01 s, far short of the toss's one second, so the
  // toss ends because its actor is gone.
  view_->erase_actor(kUnit);
  actor_.reset();
  Frame(0.01);
  EXPECT_TRUE(toss->finished);
  EXPECT_TRUE(launch->finished);
}

class SubsideTest : public FigureCommandFixture {};

TEST_F(SubsideTest, FallsInStepsOfAHundredAndTwentiethAndLandsOnTheFloor) {
  SetHeight(10.0f);
  auto fall = Start(std::make_shared<subside_t>(view_.get(), kUnit, 1.0));
  Frame(1.0 / 60.0);
  const double step = 1.0 / 120.0;
  // The expected value is rounded to float after each step, as the stored height is, so that it
  // can be compared exactly. The first step takes off 9.80665 / 120, about 0.082, and the second
  // twice that, leaving about 9.755.
  const float once = static_cast<float>(10.0f - 9.80665 * step);
  EXPECT_EQ(Height(), static_cast<float>(once - 2.0 * 9.80665 * step)) << "two steps, the second faster";
  // The limit of 120 frames, two seconds, keeps a fall that never lands from hanging the test.
  for (int frame = 0; frame < 120 && !fall->finished; ++frame) Frame(1.0 / 60.0);
  EXPECT_TRUE(fall->finished);
  EXPECT_EQ(Height(), 0.0f);
}

// A start below the floor is lifted to exactly 0 and not left at -4, and one step of 1/120 s is
// enough to finish.
TEST_F(SubsideTest, AFigureAtOrBelowTheFloorLandsInItsFirstStep) {
  for (const float height : {0.0f, -4.0f}) {
    SetHeight(height);
    auto fall = Start(std::make_shared<subside_t>(view_.get(), kUnit, 1.0));
    Frame(1.0 / 120.0);
    EXPECT_EQ(Height(), 0.0f) << height;
    EXPECT_TRUE(fall->finished) << height;
  }
}

TEST_F(SubsideTest, ShortFramesCarryTheirTimeOverToTheNextStep) {
  SetHeight(10.0f);
  auto fall = Start(std::make_shared<subside_t>(view_.get(), kUnit, 1.0));
  // Half a step moves nothing, but its time is kept: the second 1/240 s completes one step of
  // 1/120 s and the figure starts to fall.
  Frame(1.0 / 240.0);
  EXPECT_EQ(Height(), 10.0f) << "half a step";
  Frame(1.0 / 240.0);
  EXPECT_LT(Height(), 10.0f);
}

TEST_F(SubsideTest, DropSinksThroughTheFloorWithOneLiftRequestWithdrawnAtTheEnd) {
  SetHeight(5.0f);
  const float lift_before = Figure().display_scale;
  auto drop = Start(std::make_shared<drop_t>(view_.get(), kUnit, 1.0));
  Frame(0.05);
  EXPECT_GT(Height(), 0.0f);
  EXPECT_EQ(drop->height_request, nullptr) << "above the floor: no request";
  Frame(0.1);
  ASSERT_LE(Height(), 0.0f);
  ASSERT_NE(drop->height_request, nullptr);
  // The copy keeps the float alive, so a second request could not reuse its address and pass the
  // comparison below by chance. It also outlives the drop, so the display scale cannot return
  // merely because this pointer expired.
  const std::shared_ptr<float> request = drop->height_request;
  EXPECT_EQ(Figure().display_scale, 0.0f);
  for (int frame = 0; frame < 20 && !drop->finished; ++frame) {
    Frame(0.05);
    if (!drop->finished) { EXPECT_EQ(drop->height_request, request) << "the request is made once"; }
  }
  EXPECT_TRUE(drop->finished);
  EXPECT_EQ(Height(), drop_t::kFloor);
  EXPECT_EQ(drop->height_request, nullptr);
  EXPECT_EQ(Figure().display_scale, lift_before);
}

}  // namespace
