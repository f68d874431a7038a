// The lunge, the step back, the dash or hop, the out-and-home move and the jump onto a figure,
// each driven with frames of fixed length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "interface/motion/dynamic.h"
#include "interface/motion/makers.h"
#include "interface/motion/move2.h"
#include "interface/motion/recipro.h"
#include "interface/motion/step.h"
#include "interface/motion/stepback.h"
#include "interface/actor/puppet_pose.h"
#include "puppet/effect_links.h"
#include "tests/interface/motion/motion_fixture.h"

namespace {

using motion_test::ExpectPoint;
using motion_test::kOther;
using motion_test::kUnit;
using velkor::Interface::actor_t;
using velkor::Interface::step_params_t;
// In the step's parameters NaN stands for a value that was not given. make_step answers it with a
// flat arc, with a return arc derived from the first one, or with a default time.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaNTime = std::numeric_limits<double>::quiet_NaN();

// A lunge east from the unit's cell (3, 2) by one cell.
step_params_t Lunge(float h1, float h2, double t1, double t2, double stay) {
  // The values are matched to the fields by position, so a change in the order of step_params_t
  // changes their meaning here. Direction 2 is east, and the 1.0 after the two times is the length
  // in cells.
  return {{3.0f, 2.0f}, 2, std::nullopt, h1, h2, t1, t2, 1.0f, nullptr, stay, std::nullopt};
}

using velkor::Interface::make_step;

class StepMove : public motion_test::MotionFixture {};

// The stay is counted from the start of the step and includes the way out. With 0.25 s out and a
// stay of 0.5 s, the figure is out after frame 2 and waits in frame 3. In frame 4 the stay runs
// out, and that whole frame already goes into the way back, which takes 0.25 s and ends in frame
// 5.
TEST_F(StepMove, TheLungeGoesOutStaysAndComesBackOnItsArcs) {
  struct case_t {
    const char* name;
    float h1, h2;
    float back_peak;  // height half way back
  };
  const case_t cases[] = {
      {"flat", kNaN, kNaN, 0.0f},
      {"return arc three quarters of the first", 2.0f, kNaN, 1.5f},
      {"own return arc", 2.0f, 1.0f, 1.0f},
      {"negative heights are flat", -1.0f, -1.0f, 0.0f},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->set_position(World(3, 2));
    auto step = Start<velkor::Interface::step_t>(make_step(view(), kUnit, Lunge(c.h1, c.h2, 0.25, 0.25, 0.5)));
    const D3DXVECTOR3 home = World(3, 2);
    const D3DXVECTOR3 out = World(4, 2);
    Frame(*step, 0.125);
    // The way out is eased by the square root of the time share: at half the time the figure has
    // covered 0.707 of the distance, and the arc is read at that same value. The way back is
    // linear, so half its time is half the distance.
    const float f = std::sqrt(0.5f);
    ExpectPoint(actor_->position(),
                {home.x + (out.x - home.x) * f, step->arc1(f), home.z});
    Frame(*step, 0.125);
    ExpectPoint(actor_->position(), out);
    Frame(*step, 0.125);
    ExpectPoint(actor_->position(), out);
    Frame(*step, 0.125);  // the stay is over: half way back
    ExpectPoint(actor_->position(), {(home.x + out.x) * 0.5f, c.back_peak, home.z});
    EXPECT_FALSE(step->finished);
    Frame(*step, 0.125);
    EXPECT_TRUE(step->finished);
    ExpectPoint(actor_->position(), home);
  }
}

// The times are divisors, so zero, negative and NaN inputs become the smallest positive normal
// double and the phase is over in its first frame with time. A NaN return time is the exception:
// it gets a visible 0.1 s, while a return time given as 0 stays practically zero.
TEST_F(StepMove, NaNOrZeroTimesBecomeTheSmallestNormalAndAMissingReturnTimeATenth) {
  const auto step = std::dynamic_pointer_cast<velkor::Interface::step_t>(
      make_step(view(), kUnit, Lunge(kNaN, kNaN, kNaNTime, kNaNTime, -1.0)));
  EXPECT_EQ(step->t1, 2.2250738585072014e-308);
  EXPECT_EQ(step->t2, 0.1);
  EXPECT_EQ(step->stay, 2.2250738585072014e-308);
  const auto zero = std::dynamic_pointer_cast<velkor::Interface::step_t>(
      make_step(view(), kUnit, Lunge(kNaN, kNaN, 0.0, 0.0, kNaNTime)));
  EXPECT_EQ(zero->t1, 2.2250738585072014e-308);
  EXPECT_EQ(zero->t2, 2.2250738585072014e-308);
}

TEST_F(StepMove, AnExplicitTargetPointReplacesTheDirectionsLunge) {
  // This form takes the same parameters one by one. Direction 2 would lead east to (4, 2), and the
  // target in the last argument overrides it.
  auto step = Start<velkor::Interface::step_t>(make_step(view(), kUnit, {3.0f, 2.0f}, 2, std::nullopt, kNaN, kNaN,
                                                         0.125, 0.125, 1.0f, nullptr, 0.25,
                                                         velkor::battle::float_point_t{1.0f, 4.0f}));
  Frame(*step, 0.125);
  ExpectPoint(actor_->position(), World(1, 4));
}

// In the second frame the stay of 0.25 s is used up while the way out still needs 0.375 s. That
// frame is given to the way back, so elapsed1 stays at one frame and elapsed2 receives the other.
TEST_F(StepMove, AStayShorterThanTheWayOutTurnsBackEarly) {
  auto step = Start<velkor::Interface::step_t>(make_step(view(), kUnit, Lunge(kNaN, kNaN, 0.5, 0.25, 0.25)));
  Frame(*step, 0.125);
  Frame(*step, 0.125);
  EXPECT_EQ(step->elapsed1, 0.125) << "the way out stopped when the stay ran out";
  EXPECT_EQ(step->elapsed2, 0.125);
}

TEST_F(StepMove, DiagonalLungesReachFurtherAndAnEndCellTurnsTheUnit) {
  step_params_t params = Lunge(kNaN, kNaN, 0.125, 0.125, 0.25);
  params.direction = 3;
  // The way back leads to this cell instead of the starting one, and the second value is the
  // direction to face there. The lunge already ends on (4, 3), so the way back covers no distance
  // and the facing is what changes: 4 * 2 pi / 8 = pi.
  params.end = velkor::Interface::step_end_t{{4, 3}, 4};
  auto step = Start<velkor::Interface::step_t>(make_step(view(), kUnit, params));
  Frame(*step, 0.125);
  // One diagonal cell: sqrt(2) x (cos 45°, sin 45°) = (1, 1) in grid units.
  ExpectPoint(actor_->position(), World(4, 3), 1e-3f);
  Frame(*step, 0.125);
  Frame(*step, 0.125);
  ASSERT_TRUE(step->finished);
  ExpectPoint(actor_->position(), World(4, 3));
  EXPECT_FLOAT_EQ(actor_->facing, 3.1415927f);
}

// The step owns the token, and the holder in this test keeps a weak pointer to it. The token's
// expiry therefore shows exactly when the step lets go.
TEST_F(StepMove, TheHolderHandsATokenForTheTimeOfTheStep) {
  struct holder_t : velkor::Interface::step_holder_t {
    std::shared_ptr<const void> token(actor_t&) override {
      auto made = std::make_shared<int>(0);
      given = made;
      return made;
    }
    std::weak_ptr<const void> given;
  };
  auto holder = std::make_shared<holder_t>();
  step_params_t params = Lunge(kNaN, kNaN, 0.125, 0.125, 0.25);
  params.holder = holder;
  auto step = Start<velkor::Interface::step_t>(make_step(view(), kUnit, params));
  EXPECT_TRUE(holder->given.expired()) << "asked at the first frame, not at the start";
  Frame(*step, 0.125);
  EXPECT_FALSE(holder->given.expired());
  Frame(*step, 0.125);
  Frame(*step, 0.125);
  EXPECT_TRUE(step->finished);
  EXPECT_TRUE(holder->given.expired());
}

// The facing takes three values, so a mix-up is visible: 1.0 before, atan2(-5, 0) plus a quarter
// turn = 0 while moving, and pi at the end from direction 4.
TEST_F(StepMove, TheStepBackFacesAwayThenTakesItsFinalFacing) {
  actor_->facing = 1.0f;
  auto back = Start<velkor::Interface::stepback_t>(make_stepback(view(), kUnit, {3.0f, 3.0f}, 4, 2.0f, 0.25));
  Frame(*back, 0.125);
  // Toward larger grid z is toward smaller world z.
  EXPECT_FLOAT_EQ(actor_->facing, std::atan2(-5.0f, 0.0f) + 1.5707964f);
  ExpectPoint(actor_->position(), (World(3, 2) + World(3, 3)) * 0.5f);
  EXPECT_EQ(actor_->position().y, 0.0f) << "the height is carried, not applied";
  Frame(*back, 0.125);
  EXPECT_TRUE(back->finished);
  ExpectPoint(actor_->position(), World(3, 3));
  EXPECT_FLOAT_EQ(actor_->facing, static_cast<float>(std::atan2(1.0, 0.0)) + 1.5707964f);
}

// The target is the unit's own cell, so there is no way to turn from, and direction 8 gives a NaN
// final facing. Neither may be written to the actor, whose facing of 1.0 has to survive.
TEST_F(StepMove, AStepBackWithoutDirectionKeepsTheFacing) {
  actor_->facing = 1.0f;
  auto back = Start<velkor::Interface::stepback_t>(make_stepback(view(), kUnit, {3.0f, 2.0f}, 8, 0.0f, 0.1));
  Frame(*back, 0.125);
  EXPECT_TRUE(back->finished);
  EXPECT_EQ(actor_->facing, 1.0f);
}

// The actor's facing changes in both cases, to 2 * 2 pi / 8, a quarter turn. What the record
// decides is whether the figure's yaw follows it. For a free pose the yaw is the facing plus the
// figure's own base angle.
TEST_F(StepMove, ATurnReachesTheFigureUnlessItsRecordFixesThePose) {
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed pose" : "free pose");
    const std::int32_t unit = fixed ? 8 : 7;
    auto turning = view_->add_actor(Init(unit, fixed ? actor_test::kOtherRace : actor_test::kRace, 3, 2));
    ASSERT_NE(turning, nullptr);
    // Commands look the unit up in the facade's view, so an actor added to the fixture's view has
    // to be entered there too.
    facade_->view->actors[unit] = turning;
    const float yaw_before = velkor::Interface::puppet_pose::yaw(turning->puppet.get());
    step_params_t params = Lunge(kNaN, kNaN, 0.125, 0.125, 0.25);
    params.end = velkor::Interface::step_end_t{{3, 2}, 2};
    auto step = Start<velkor::Interface::step_t>(make_step(view(), unit, params));
    for (int i = 0; i < 3; ++i) Frame(*step, 0.125);
    ASSERT_TRUE(step->finished);
    EXPECT_FLOAT_EQ(turning->facing, 6.2831855f / 4.0f);
    const float yaw = velkor::Interface::puppet_pose::yaw(turning->puppet.get());
    if (fixed) {
      EXPECT_EQ(yaw, yaw_before);
    } else {
      EXPECT_FLOAT_EQ(yaw, turning->facing + turning->facing_base);
    }
  }
}

class MoveDash : public motion_test::MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    velkor::puppet::effect_links_t links;
    // Puffs are recorded instead of drawn, in the order they are raised, which lets the tests
    // check their number, place and size.
    links.spawn_smoke_puff = [this](const D3DXVECTOR3& at, float size) { puffs.push_back({at, size}); };
    velkor::puppet::install_effect_links(std::move(links));
  }
  void TearDown() override {
    // The installed function captures this fixture by pointer, so it must be taken out before the
    // fixture is destroyed.
    velkor::puppet::install_effect_links({});
    MotionFixture::TearDown();
  }

  struct puff_t {
    D3DXVECTOR3 at;
    float size;
  };
  std::vector<puff_t> puffs;
};

// A dash of 0.25 s in frames of 1/80 s takes 20 frames, and a puff every 0.025 s is one in two
// frames, about ten in all. The step of 1/80 is not exact in binary, so a puff can slip by a
// frame, and the count and the end sizes are checked by bounds.
TEST_F(MoveDash, ADashRaisesAPuffEveryFortiethOfASecondShrinkingFromSixToOne) {
  auto dash = Start<velkor::Interface::move2_t>(make_move2(view(), kUnit, {5, 2}, -1, 0.25, true, 0.0f));
  int frames = 0;
  // The limit of 100 frames turns a dash that does not finish into a failed check instead of an
  // endless loop.
  while (!dash->finished && frames < 100) {
    Frame(*dash, 1.0 / 80.0);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  ASSERT_GE(puffs.size(), 9u);
  ASSERT_LE(puffs.size(), 11u);
  EXPECT_LE(puffs.front().size, 6.0f);
  EXPECT_GT(puffs.front().size, 4.5f);
  for (std::size_t i = 1; i < puffs.size(); ++i) EXPECT_LT(puffs[i].size, puffs[i - 1].size) << i;
  EXPECT_GT(puffs.back().size, 1.0f);
  EXPECT_LT(puffs.back().size, 1.5f);
  ExpectPoint(actor_->position(), World(5, 2));
}

// With a height above zero the move raises no trail even though the flag for it is set as in the
// dash: two puffs in all, one where it leaves and one where it lands. Half the time is half the
// way, cell (4, 2), at the full height of 1.5. Direction 6 gives a facing of 6 * 2 pi / 8.
TEST_F(MoveDash, AHopArcsToItsHeightWithAPuffAtEachEndAndTurnsOnArrival) {
  auto hop = Start<velkor::Interface::move2_t>(make_move2(view(), kUnit, {5, 2}, 6, 0.5, true, 1.5f));
  Frame(*hop, 0.25);
  ExpectPoint(actor_->position(), {World(4, 2).x, 1.5f, World(4, 2).z});
  Frame(*hop, 0.25);
  ASSERT_TRUE(hop->finished);
  ExpectPoint(actor_->position(), World(5, 2));
  ASSERT_EQ(puffs.size(), 2u);
  EXPECT_EQ(puffs[0].size, 6.0f);
  ExpectPoint(puffs[0].at, World(3, 2));
  ExpectPoint(puffs[1].at, World(5, 2));
  EXPECT_FLOAT_EQ(actor_->facing, 6.0f * 6.2831855f / 8.0f);
}

class MoveRecipro : public motion_test::MotionFixture {};

// The outward way starts from where the figure stands, (3, 2), while the given cell (4, 2) is
// where it comes home. The limits lie at 0.2, 0.4 and 0.6 s. The frames reach 0.1, half way out,
// then 0.25, waiting, then 0.5, half way home, and 0.65, past the end.
TEST_F(MoveRecipro, OutWaitAndHome) {
  auto move = Start<velkor::Interface::recipro_t>(make_recipro(view(), kUnit, {4, 2}, {3.0f, 4.0f}, 0.2, 0.2, 0.2));
  const D3DXVECTOR3 start = World(3, 2);
  const D3DXVECTOR3 turn = World(3, 4);
  const D3DXVECTOR3 home = World(4, 2);
  Frame(*move, 0.1);
  ExpectPoint(actor_->position(), (start + turn) * 0.5f);
  Frame(*move, 0.15);
  ExpectPoint(actor_->position(), turn);
  EXPECT_EQ(move->state, 2);
  Frame(*move, 0.25);
  ExpectPoint(actor_->position(), turn + (home - turn) * 0.5f);
  Frame(*move, 0.15);
  EXPECT_TRUE(move->finished);
  ExpectPoint(actor_->position(), home);
}

// With no time for the way out, even a very short frame must show the turning point, and the wait
// of 0.5 s keeps the figure there.
TEST_F(MoveRecipro, NoTimeOutJumpsToTheTurningPointInTheFirstFrame) {
  auto move = Start<velkor::Interface::recipro_t>(make_recipro(view(), kUnit, {3, 2}, {3.0f, 4.0f}, 0.0, 0.5, 0.5));
  Frame(*move, 0.01);
  ExpectPoint(actor_->position(), World(3, 4));
}

class MoveDynamic : public motion_test::MotionFixture {};

// The target's position is read again during the jump and not fixed at the start. At half time the
// figure is midway to (5, 2) at the full height of 2, and after the target moves it still lands on
// the new place, (6, 3).
TEST_F(MoveDynamic, TheJumpArcsOverAndLandsOnAMovedTarget) {
  auto jump = Start<velkor::Interface::dynamic_t>(make_dynamic(view(), kUnit, 7, 8, 9, kOther, 0, 2.0f, 0.5));
  Frame(*jump, 0.25);
  ExpectPoint(actor_->position(), {World(4, 2).x, 2.0f, World(4, 2).z});
  other_->set_position(World(6, 3));
  Frame(*jump, 0.125);
  EXPECT_FALSE(jump->finished);
  Frame(*jump, 0.125);
  EXPECT_TRUE(jump->finished);
  ExpectPoint(actor_->position(), World(6, 3));
}

// Unit 99 has no actor, so the jumper's own place serves as the target. The arc still runs its
// full time: height 1 at 0.25 s and back on the floor at 0.5 s.
TEST_F(MoveDynamic, WithoutATargetTheJumpHopsInPlace) {
  auto jump = Start<velkor::Interface::dynamic_t>(make_dynamic(view(), kUnit, 0, 0, 0, 99, 0, 1.0f, 0.5));
  Frame(*jump, 0.25);
  ExpectPoint(actor_->position(), {World(3, 2).x, 1.0f, World(3, 2).z});
  Frame(*jump, 0.25);
  EXPECT_TRUE(jump->finished);
  ExpectPoint(actor_->position(), World(3, 2));
}

}  // namespace
