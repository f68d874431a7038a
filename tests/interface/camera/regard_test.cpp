// The camera regard: the look-at point follows one actor, a little ahead of it while it moves,
// at speeds by its distance, and stands while a regard hold lives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "scene3d/render_view.h"
#include "tests/interface/camera/camera_view_fixture.h"

namespace {

// Each test here registers its actor under this id, while 0x20000007 further down is an id that no
// actor has.
constexpr std::int32_t kUnit = 0x20000001;

using RegardTest = camera_test::CameraViewTest;

TEST_F(RegardTest, ActorAlreadyUnderTheCameraIsFollowedExactlyWithoutLead) {
  // With an offset of 0.0005 regard() must settle on state 1 at once, whereas the ten units of the
  // next test give -1.
  const auto actor = add_actor(kUnit, D3DXVECTOR3(0.0f, 0.0f, 0.0005f));
  view().regard(kUnit);
  EXPECT_EQ(view().regard_state, 1);
  EXPECT_TRUE(view().is_regarding());

  // A live mover plus a step of five units would give a lead in any other regard; the target
  // landing on exactly 5 shows that state 1 copies the actor's position.
  const auto mover = std::make_shared<int>(0);
  actor->movers.push_back(mover);
  actor->set_position(D3DXVECTOR3(5.0f, 0.0f, 0.0f));
  frame();
  EXPECT_EQ(look_at_target(), D3DXVECTOR3(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(look_at_speeds(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  // Regarding the same unit again changes nothing while the state is 1.
  place_camera(40.0f, 0.0f, 0.0f);
  // The camera now stands 35 units from the actor, where a fresh decision would give -1, so a
  // result of 1 proves that the earlier state was kept.
  view().regard(kUnit);
  EXPECT_EQ(view().regard_state, 1);
}

TEST_F(RegardTest, RegardAgainDecidesTheStateOnceMoreUnlessItIsOne) {
  const auto actor = add_actor(kUnit, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  view().regard(kUnit);
  EXPECT_EQ(view().regard_state, -1);
  place_camera(10.0f, 0.0f, 0.0f);
  // The state was still -1, so the same unit is judged again, this time with the camera on the
  // actor.
  view().regard(kUnit);
  EXPECT_EQ(view().regard_state, 1);

  // A unit without actor ends the regard and leaves the state.
  view().regard(0x20000007);
  // The leftover 1 no longer means that something is followed; the target has to be checked as
  // well.
  EXPECT_TRUE(view().regard_target.expired());
  EXPECT_EQ(view().regard_state, 1);
  // The camera still stands on the actor at x 10, so the new decision comes out as 1.
  view().regard(kUnit);
  EXPECT_EQ(view().regard_state, 1) << "a new target starts undecided and is decided again";
  EXPECT_FALSE(view().lead_active);
}

TEST_F(RegardTest, MovingActorIsLedTwoAndAHalfUnitsAheadUntilItsMoverEnds) {
  const auto actor = add_actor(kUnit, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  // Thirty units of distance keep regard() from choosing state 1, in which no lead is added.
  place_camera(-30.0f, 0.0f, 0.0f);
  view().regard(kUnit);
  auto mover = std::make_shared<int>(0);
  actor->movers.push_back(std::weak_ptr<int>());  // an ended mover below a live one
  // Order matters: pruning from the back meets the live mover first, so the ended one below it
  // must not be taken as the end of the movement.
  actor->movers.push_back(mover);

  frame();
  EXPECT_FALSE(view().lead_active) << "no step yet: no lead";
  EXPECT_EQ(look_at_target(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  actor->set_position(D3DXVECTOR3(5.0f, 0.0f, 0.0f));  // one step east
  frame();
  ASSERT_TRUE(view().lead_active);
  const D3DXVECTOR3 target = look_at_target();
  // The step gives the heading (1, 0, 0), and 5 + 2.5 * 1 = 7.5.
  EXPECT_FLOAT_EQ(target.x, 7.5f);
  EXPECT_NEAR(target.z, 0.0f, 1e-6f);
  // The remembered position is the actor's own, not the led point at 7.5, so the next heading is
  // measured between two actor positions.
  EXPECT_EQ(view().last_target_position[0], 5.0f);

  // Standing still with the mover alive keeps the lead.
  frame();
  EXPECT_FLOAT_EQ(look_at_target().x, 7.5f);

  // A step north turns the lead.
  actor->set_position(D3DXVECTOR3(5.0f, 0.0f, 5.0f));
  // The step (0, 0, 5) has the heading (0, 0, 1), so x falls back to the actor's 5 and z becomes 5
  // + 2.5 in a single frame.
  frame();
  EXPECT_NEAR(look_at_target().x, 5.0f, 1e-6f);
  EXPECT_FLOAT_EQ(look_at_target().z, 7.5f);

  // A move straight up has no heading: the lead stays as it was, and nothing turns NaN.
  actor->set_position(D3DXVECTOR3(5.0f, 3.0f, 5.0f));
  // Only y changed, so the horizontal step has length zero and cannot be normalised. The height is
  // still followed, without any lead.
  frame();
  EXPECT_FLOAT_EQ(look_at_target().z, 7.5f);
  EXPECT_EQ(look_at_target().y, 3.0f);

  // The actor's list holds weak references, so dropping this pointer is what ends the mover.
  mover.reset();
  frame();
  EXPECT_FALSE(view().lead_active);
  EXPECT_TRUE(actor->movers.empty()) << "ended movers are dropped from the back";
  EXPECT_EQ(look_at_target(), D3DXVECTOR3(5.0f, 3.0f, 5.0f));
}

TEST_F(RegardTest, ApproachSpeedsScaleWithTheDistanceBelowFiveUnits) {
  struct Case {
    float distance;
    D3DXVECTOR3 speeds;
  };
  // The speeds keep the ratio 3 : 4 : 5. They are full from 5 units on, half at 1.25, a quarter at
  // 0.05 and zero at 0.0005, so they fall more slowly than the distance does.
  const Case cases[] = {
      {1.25f, {1.5f, 2.0f, 2.5f}},
      {0.05f, {0.75f, 1.0f, 1.25f}},
      {0.0005f, {0.0f, 0.0f, 0.0f}},
      {5.0f, {3.0f, 4.0f, 5.0f}},
      {12.0f, {3.0f, 4.0f, 5.0f}},
  };
  const auto actor = add_actor(kUnit, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // The regard is taken up from 20 units so that its state is -1; taken up at 0.0005 it would
    // become 1 and the distance would not be used.
    place_camera(0.0f, 0.0f, -20.0f);
    view().regard(kUnit);
    ASSERT_EQ(view().regard_state, -1);
    place_camera(0.0f, 0.0f, -c.distance);
    // A value that no row expects shows that the frame really writes the speed; the rows for 5 and
    // 12 units share their result, so a leftover could pass unnoticed.
    camera().current.camera_speed.targetX = 99.0f;
    frame();
    EXPECT_EQ(look_at_target(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(look_at_speeds(), c.speeds);
  }

  // Exactly on the point: the target and speeds stay as they are.
  velkor::make_camera_unique(camera().target_camera)->targetX = 42.0f;
  // The distance is now zero, which gives no direction to move in, and the 42 set above must
  // survive the frame.
  place_camera(0.0f, 0.0f, 0.0f);
  frame();
  EXPECT_EQ(look_at_target().x, 42.0f);
}

TEST_F(RegardTest, LiveHoldStopsTheFollowAndItsEndDecidesTheStateAgain) {
  const auto actor = add_actor(kUnit, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  view().regard(kUnit);
  auto hold = std::make_shared<int>(0);
  view().regard_holds.push_back(hold);
  // A hold counts at once, but the state drops to 0 only when a frame runs.
  EXPECT_FALSE(view().is_regarding());
  // The value -3 differs from the actor's x of 10, so a frame that still followed would show.
  velkor::make_camera_unique(camera().target_camera)->targetX = -3.0f;
  frame();
  EXPECT_EQ(view().regard_state, 0);
  EXPECT_EQ(look_at_target().x, -3.0f);

  // With the camera on the actor, the decision made after the hold ends must be 1 and not the
  // earlier -1.
  place_camera(10.0f, 0.0f, 0.0f);
  hold.reset();
  // The ended hold is still in the list here; it is the next frame that removes it, so
  // is_regarding() has to look at whether entries live, not at the list's size.
  EXPECT_TRUE(view().is_regarding());
  frame();
  EXPECT_EQ(view().regard_state, 1);
  EXPECT_TRUE(view().regard_holds.empty());
  EXPECT_EQ(look_at_target().x, 10.0f);
}

TEST_F(RegardTest, ErasedActorEndsTheRegard) {
  auto actor = add_actor(kUnit, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  view().regard(kUnit);
  // The view's map and the local pointer both own the actor, and both must let go before the
  // regard's weak target expires.
  view().actors.clear();
  actor.reset();
  EXPECT_FALSE(view().is_regarding());
  velkor::make_camera_unique(camera().target_camera)->targetX = -3.0f;
  frame();
  EXPECT_EQ(look_at_target().x, -3.0f);
}

TEST_F(RegardTest, ActorWithoutPositionLeavesTheCameraAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto actor = add_actor(kUnit, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  view().regard(kUnit);
  // The position turns NaN after the regard began, so the check has to happen in the frame and not
  // just in regard().
  actor->display_point_ = D3DXVECTOR3(nan, nan, nan);
  velkor::make_camera_unique(camera().target_camera)->targetX = -3.0f;
  frame();
  EXPECT_EQ(look_at_target().x, -3.0f);
  // State 1 follows without measuring a distance, so it is forced here to cover that path with a
  // NaN position too.
  view().regard_state = 1;
  frame();
  EXPECT_EQ(look_at_target().x, -3.0f);
}

TEST_F(RegardTest, FocusOffsetIsTheScreenOffsetOfTheFocusActorFromTheLookAt) {
  // The view is a global that other tests share, so it is put back at the end.
  const velkor::render::view_t saved = velkor::render::current_view;
  velkor::render::current_view.viewport = D3DVIEWPORT9{0, 0, 200, 100, 0.0f, 1.0f};
  D3DXMatrixIdentity(&velkor::render::current_view.transform);
  EXPECT_EQ(view().focus_offset(), D3DXVECTOR2(0.0f, 0.0f)) << "no focus actor";

  const auto actor = add_actor(kUnit, D3DXVECTOR3(0.5f, 0.5f, 0.0f));
  view().focus_actor = actor;
  // The actor projects to (150, 25) and the look-at point to (100, 50), which leaves an offset of
  // (50, -25).
  place_camera(0.0f, 0.0f, 0.0f);
  // Identity projection: x from [-1, 1] to [0, 200], y from [1, -1] to [0, 100].
  EXPECT_EQ(view().focus_offset(), D3DXVECTOR2(50.0f, -25.0f));
  place_camera(0.5f, 0.5f, 0.0f);
  EXPECT_EQ(view().focus_offset(), D3DXVECTOR2(0.0f, 0.0f));
  velkor::render::current_view = saved;
}

}  // namespace
