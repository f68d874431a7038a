// The facade's light and camera commands run when their queue reaches them and steer the
// battle scene's camera through the view state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "battle/stratum/grid.h"
#include "tests/interface/camera/camera_view_fixture.h"

namespace {

// Stands for "no value given": depending on the parameter, a command then skips it, takes a
// default or restores the field's value.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

using CameraCommandTest = camera_test::CameraViewTest;

TEST_F(CameraCommandTest, CommandsWaitForTheirQueue) {
  const auto first = facade_->look_at(1.0f, 2.0f, 3.0f, 2.0f);
  EXPECT_EQ(camera().target_camera->targetX, 0.0f) << "made, not yet reached";
  // The blocker stays alive to the end of the test, so the shake pushed behind the wait does not
  // run. The wait holds up its own queue only: the look-at pushed on the first driver still runs
  // at once.
  const auto blocker = std::make_shared<int>(0);
  const auto wait = facade_->wait_watch(facade_->first_driver(), blocker);
  wait->push(facade_->shake(0.5f, 1.0));
  EXPECT_TRUE(camera().shakes.empty());
  run(first);
  EXPECT_EQ(camera().target_camera->targetX, 1.0f);
}

TEST_F(CameraCommandTest, SetViewOverridesEachParameterUntilANanHandsItBack) {
  run(facade_->set_view(1.0f, kNan, 50.0f, kNan));
  EXPECT_EQ(camera().target_camera->yaw, 1.0f);
  EXPECT_EQ(camera().target_camera->pitch, 0.6f);
  EXPECT_EQ(camera().target_camera->distance, 50.0f);
  // The flags are indexed by parameter: 0 to 2 for yaw, pitch and distance, 3 and 4 for fov and
  // aspect.
  EXPECT_TRUE(view().view_overrides[0]);
  EXPECT_FALSE(view().view_overrides[1]);

  // Yaw and distance were overridden and return to the field's 0.5 and 70. The last argument is
  // the speed, and it applies to this way back too.
  run(facade_->set_view(kNan, kNan, kNan, 3.0f));
  EXPECT_EQ(camera().target_camera->yaw, 0.5f);
  EXPECT_EQ(camera().target_camera->distance, 70.0f);
  EXPECT_EQ(camera().current.camera_speed.distance, 3.0f);

  run(facade_->set_perspective(0.4f, 2.0f, kNan));
  // Hands back the fov alone, to the field's 0.2; the aspect keeps its override of 2.
  run(facade_->set_perspective_first(kNan, kNan));
  EXPECT_EQ(camera().target_perspective->fov, 0.2f);
  EXPECT_EQ(camera().target_perspective->aspect, 2.0f);
  EXPECT_FALSE(view().view_overrides[3]);
  EXPECT_TRUE(view().view_overrides[4]);
}

// Battle code's older names reach the same commands.
TEST_F(CameraCommandTest, BattleCameraCallsMapOntoTheCommands) {
  // These calls take the queue and push their command themselves. Nothing blocks the queue, so
  // each result can be read without a frame in between.
  velkor::driver::container_t& queue = facade_->first_driver();
  facade_->set_orbit(queue, 0.25f, kNan, kNan, 1.0f);
  EXPECT_EQ(camera().target_camera->yaw, 0.25f);
  facade_->move_orbit(queue, 0.5f, 0.25f, 40.0f, 4.0f);
  ASSERT_TRUE(camera().swing);
  EXPECT_EQ(camera().swing->factor_x, 4.0f);
  facade_->set_fov(queue, 0.3f, kNan);
  EXPECT_EQ(camera().target_perspective->fov, 0.3f);
  facade_->look_at(queue, 5.0f, 0.0f, -5.0f, kNan);
  EXPECT_EQ(camera().target_camera->targetZ, -5.0f);

  const auto holder = std::make_shared<int>(1);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  // The fixture enables no field light, so the light takes slot 0. It fades in from black over 0.5
  // s, and the frame of 0.25 s brings it half way.
  facade_->held_light(queue, holder, light, 0.5, 0.5);
  ASSERT_NE(camera().current.light_enabled[0], 0);
  EXPECT_EQ(camera().current.lights[0].Diffuse.r, 0.0f);
  frame(0.25);
  EXPECT_FLOAT_EQ(camera().current.lights[0].Diffuse.r, 0.5f);
}

TEST_F(CameraCommandTest, LookAtCellUsesTheFloorSizeAndDefaultSpeeds) {
  // The floor size is shared by the whole program, so it is put back at the end of the test.
  const velkor::battle::grid_size_t saved = velkor::battle::current_grid_size();
  velkor::battle::set_grid_size(6, 4);
  // Cells are 5 units wide and z is flipped: on a 6 x 4 floor cell (1, 1) gives x = (1 - 3) * 5 =
  // -10 and z = (4 - 1 - 1 - 2) * 5 = 0.
  run(facade_->look_at_cell({1.0f, 1.0f}, kNan));
  EXPECT_EQ(camera().target_camera->targetX, -10.0f);
  EXPECT_EQ(camera().target_camera->targetZ, 0.0f);
  EXPECT_EQ(camera().current.camera_speed.targetZ, 5.0f);
  run(facade_->look_at_point({5, 0}, 2.0f));
  EXPECT_EQ(camera().target_camera->targetX, 10.0f);
  EXPECT_EQ(camera().target_camera->targetY, 2.0f);
  EXPECT_EQ(camera().target_camera->targetZ, 5.0f);
  velkor::battle::set_grid_size(saved.width, saved.height);
}

TEST_F(CameraCommandTest, SnapPutsTheLookAtOnTheFocusActorUnlessTheCameraRegards) {
  const auto focused = add_actor(0x20000001, D3DXVECTOR3(10.0f, 0.0f, -5.0f));
  const auto regarded = add_actor(0x20000002, D3DXVECTOR3(-20.0f, 1.0f, 5.0f));
  run(facade_->focus(0x20000001));
  run(facade_->focus(0x20000009));  // no actor: the focus stays
  EXPECT_EQ(view().focus_actor.lock(), focused);
  // A speed other than zero, so that the zeros expected after the snap must have been written by
  // it.
  camera().current.camera_speed.targetX = 9.0f;
  run(facade_->snap_camera());
  EXPECT_EQ(look_at_target(), D3DXVECTOR3(10.0f, 0.0f, -5.0f));
  EXPECT_EQ(look_at_speeds(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  run(facade_->regard(0x20000002));
  run(facade_->snap_camera());
  EXPECT_EQ(look_at_target(), D3DXVECTOR3(-20.0f, 1.0f, 5.0f)) << "the regard step ran at once";
  EXPECT_EQ(look_at_speeds(), D3DXVECTOR3(3.0f, 4.0f, 5.0f)) << "far away: the follow speeds";

  // With the regard ended, the focus set earlier counts again and the next snap returns to it.
  run(facade_->end_regard());
  EXPECT_TRUE(view().regard_target.expired());
  EXPECT_EQ(view().regard_state, -1) << "the state stays until the next regard";
  run(facade_->snap_camera());
  EXPECT_EQ(look_at_target(), D3DXVECTOR3(10.0f, 0.0f, -5.0f));
}

TEST_F(CameraCommandTest, CommandsForUnitsWithoutActorsChangeNothing) {
  run(facade_->regard(0x20000001));
  run(facade_->focus(0x20000001));
  EXPECT_TRUE(view().regard_target.expired());
  EXPECT_TRUE(view().focus_actor.expired());
  EXPECT_FALSE(view().is_regarding());
  // Moves the target off the origin, so that a snap or a regard step falling back to the origin
  // would show.
  velkor::make_camera_unique(camera().target_camera)->targetX = 7.0f;
  run(facade_->snap_camera());
  frame(0.1);
  EXPECT_EQ(camera().target_camera->targetX, 7.0f);
  EXPECT_EQ(view().focus_offset().x, 0.0f);
}

}  // namespace
