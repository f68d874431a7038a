// The scene camera: easing toward shared targets, the eye swing, shakes, lights and the view it
// writes to the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "device/graphics/drawing/graphic_defaults.h"
#include "scene3d/render_state.h"
#include "tests/support/headless_device.h"
#include "vlib/random/random_engine.h"

namespace {

using velkor::render_state_t;
using velkor::graphic::raw_camera_t;

// The easing numbers below hold for a frame of this length: factor 9 then covers a tenth of the
// way left.
constexpr double kFrame = 1.0 / 60.0;

raw_camera_t camera(float x, float y, float z, float yaw, float pitch, float dis) {
  raw_camera_t c;
  c.targetX = x;
  c.targetY = y;
  c.targetZ = z;
  c.yaw = yaw;
  c.pitch = pitch;
  c.distance = dis;
  return c;
}

TEST(RenderStateTest, NewStateSharesTheZeroTargetsAndHasUnitSpeeds) {
  render_state_t a;
  render_state_t b;
  EXPECT_EQ(a.data->target_camera.get(), b.data->target_camera.get());
  EXPECT_EQ(a.data->target_perspective.get(), b.data->target_perspective.get());
  EXPECT_EQ(a.data->target_camera->distance, 0.0f);
  EXPECT_EQ((*a.camera_speed)->distance, 1.0f);
  EXPECT_EQ((*a.perspective_speed)->far, 1.0f);
  // The state's member points at the data's pointer, not at the values, so replacing the speeds in
  // the data is seen through both.
  EXPECT_EQ(a.camera_speed, &a.data->camera_speed);
  EXPECT_FALSE(a.data->swing);

  // Writing through a private copy leaves the shared zeros alone.
  velkor::make_camera_unique(a.data->target_camera)->yaw = 2.0f;
  EXPECT_NE(a.data->target_camera.get(), b.data->target_camera.get());
  EXPECT_EQ(b.data->target_camera->yaw, 0.0f);
  raw_camera_t* own = a.data->target_camera.get();
  // A target with one owner is already private, so a second call returns the same object instead
  // of another copy.
  EXPECT_EQ(velkor::make_camera_unique(a.data->target_camera).get(), own);
  std::shared_ptr<raw_camera_t> empty;
  // An empty pointer gets a fresh, zeroed object, so the result can be dereferenced without a
  // check.
  EXPECT_EQ(velkor::make_camera_unique(empty)->distance, 0.0f);
  std::shared_ptr<_FLDPERS> no_perspective;
  EXPECT_EQ(velkor::make_perspective_unique(no_perspective)->far, 0.0f);
}

TEST(RenderStateTest, EasingFollowsFactorAndFrameTime) {
  struct Case {
    float factor;
    double dt;
    float expected_x;  // from 0 toward 100
  };
  // Factor 1 jumps to the target, even with no time passed. Factor 9 needs time: a tenth of the
  // way, 10 of 100, in one frame, and nothing at 0.
  const Case cases[] = {{1.0f, kFrame, 100.0f}, {9.0f, kFrame, 10.0f}, {9.0f, 0.0, 0.0f}, {1.0f, 0.0, 100.0f}};
  for (const Case& c : cases) {
    render_state_t state;
    state.data->current.camera = camera(0, 0, 0, 0, 0, 0);
    state.set_camera(std::make_shared<raw_camera_t>(camera(100, 0, 0, 0, 0, 0)),
                     camera(c.factor, 1, 1, 1, 1, 1));
    state.data->step(c.dt);
    EXPECT_FLOAT_EQ(state.data->current.camera.targetX, c.expected_x) << c.factor << " " << c.dt;
  }
  // Perspective the same way.
  render_state_t state;
  state.set_perspective(std::make_shared<_FLDPERS>(_FLDPERS{1.0f, 2.0f, 3.0f, 4.0f}), _FLDPERS{1, 1, 1, 1});
  state.data->step(0.0);
  EXPECT_EQ(state.data->current.perspective.far, 4.0f);
}

TEST(RenderStateTest, MoveAtWritesAPrivateTargetAndItsFactors) {
  render_state_t state;
  auto shared = std::make_shared<raw_camera_t>(camera(1, 2, 3, 0.5f, 0.25f, 50));
  state.set_camera(shared, camera(1, 1, 1, 1, 1, 1));
  // The target has another owner here, so it is copied before it is written: the caller's object
  // keeps x = 1, while the copy takes the new point and carries over the distance of 50. The
  // factors 2, 3 and 4 go to x, y and z.
  state.move_at(D3DXVECTOR3(7, 8, 9), 2, 3, 4);
  EXPECT_NE(state.data->target_camera.get(), shared.get());
  EXPECT_EQ(shared->targetX, 1.0f);
  EXPECT_EQ(state.data->target_camera->targetZ, 9.0f);
  EXPECT_EQ(state.data->target_camera->distance, 50.0f);
  EXPECT_EQ(state.data->current.camera_speed.targetY, 3.0f);
  state.data->camera_speed->targetX = 6.0f;
  // Takes its factors from the data's camera_speed, hence the 6 written just before.
  state.move_at_default(D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(state.data->current.camera_speed.targetX, 6.0f);
  state.move_at_uniform(5.0f, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(state.data->current.camera_speed.targetZ, 5.0f);
}

TEST(RenderStateTest, SwingToTheCurrentEyeEndsAtOnceAndLeavesTheOrientationInTheTarget) {
  render_state_t state;
  state.data->current.camera = camera(0, 0, 0, 0.0f, 0.0f, 10.0f);
  state.set_camera(std::make_shared<raw_camera_t>(camera(0, 0, 0, 0.0f, 0.0f, 10.0f)), camera(9, 9, 9, 9, 9, 9));
  // The eye starts where the swing should end, so the first step finishes it although the factors
  // are 9.
  state.swing(0.0f, 0.0f, 10.0f, 9.0f, 9.0f, 9.0f);
  ASSERT_TRUE(state.data->swing);
  state.data->step(kFrame);
  EXPECT_FALSE(state.data->swing);
  EXPECT_EQ(state.data->target_camera->distance, 10.0f);
  EXPECT_NEAR(state.data->current.camera.distance, 10.0f, 1e-5f);
  EXPECT_NEAR(state.data->current.camera.yaw, 0.0f, 1e-6f);
}

TEST(RenderStateTest, SwingMovesTheEyeOnItsOwnPathAndSetCameraDropsIt) {
  render_state_t state;
  state.data->current.camera = camera(0, 0, 0, 0.0f, 0.0f, 10.0f);  // eye (0, 0, -10)
  state.set_camera(std::make_shared<raw_camera_t>(camera(0, 0, 0, 0, 0, 10)), camera(1, 1, 1, 1, 1, 1));
  const float quarter = 3.14159265f / 2;
  state.swing(quarter, 0.0f, 10.0f, 1.0f, 1.0f, 9.0f);  // eye target (-10, 0, 0)
  state.data->step(kFrame);
  // x snapped to -10, z took a tenth of its way: the camera looks from (-10, 0, -9) at the origin.
  ASSERT_TRUE(state.data->swing);
  // The eye moves along the axes, not on a circle: from (-10, 0, -9) the distance is sqrt(181),
  // about 13.45, though both ends of the swing lie 10 from the target.
  const raw_camera_t& c = state.data->current.camera;
  EXPECT_NEAR(c.distance, std::sqrt(100.0f + 81.0f), 1e-4f);
  EXPECT_NEAR(c.yaw, std::atan2(10.0f, 9.0f), 1e-5f);
  state.set_camera(std::make_shared<raw_camera_t>(), camera(1, 1, 1, 1, 1, 1));
  EXPECT_FALSE(state.data->swing);
}

TEST(RenderStateTest, OverlappingShakesKeepTheStrongestAndEndOnTime) {
  render_state_t state;
  state.data->shakes.push_back({0.5f, 0.5f, 0.0, 1.0});
  state.data->shakes.push_back({0.2f, 0.2f, 0.0, 4.0});
  state.data->step(0.5);
  // The strengths fade linearly and are not added: after 0.5 s the first has 0.5 * (1 - 0.5 / 1) =
  // 0.25 and the second 0.2 * (1 - 0.5 / 4) = 0.175, so 0.25 wins.
  EXPECT_FLOAT_EQ(state.data->current.camera_shake, 0.25f);
  EXPECT_FLOAT_EQ(state.data->shakes[1].amplitude, 0.175f);
  state.data->step(0.5);
  ASSERT_EQ(state.data->shakes.size(), 1u);
  // The first shake ended at 1 s and is removed; the second is left with 0.2 * (1 - 1 / 4) = 0.15.
  EXPECT_FLOAT_EQ(state.data->current.camera_shake, 0.15f);
  state.data->step(3.0);
  EXPECT_TRUE(state.data->shakes.empty());
  // The step that removes the last shake also clears the strength, or the picture would go on
  // shaking.
  EXPECT_EQ(state.data->current.camera_shake, 0.0f);
  // With no shakes the field's own value stays.
  state.data->current.camera_shake = 0.3f;
  state.data->step(1.0);
  EXPECT_EQ(state.data->current.camera_shake, 0.3f);
  // A shake without duration ends at its first step.
  state.data->shakes.push_back({1.0f, 1.0f, 0.0, 0.0});
  state.data->step(0.0);
  EXPECT_TRUE(state.data->shakes.empty());
}

TEST(RenderStateTest, LightsGoIntoTheCurrentSettingByIndex) {
  render_state_t state;
  EXPECT_EQ(state.free_light(), 0);
  state.data->current.light_enabled[0] = 1;
  EXPECT_EQ(state.free_light(), 1);
  for (int& flag : state.data->current.light_enabled) flag = 1;
  EXPECT_EQ(state.free_light(), -1);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Range = 42.0f;
  // Slots run from 0 to 7. An explicit index replaces a light that is already enabled, and 8 is
  // refused rather than written past the array.
  EXPECT_TRUE(state.set_light(7, light));
  EXPECT_EQ(state.data->current.lights[7].Range, 42.0f);
  EXPECT_FALSE(state.set_light(8, light));
  EXPECT_EQ(state.data->current.light_enabled[7], 1);
}

class RenderStateDeviceTest : public test_support::HeadlessDeviceTest {};

TEST_F(RenderStateDeviceTest, ApplySetsViewProjectionWorldAndViewportAndKeepsTheGlobalGenerator) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 48));
  render_state_t state;
  // The values go straight into the current setting, which apply reads, so they take effect
  // without a target or a step.
  state.data->current.camera = camera(1, 2, 3, 0.0f, 0.0f, 10.0f);
  state.data->current.perspective = _FLDPERS{0.5f, 2.0f, 1.0f, 500.0f};
  // A shifted world matrix is put in place first, so that the check for _41 = 0 shows apply
  // replacing it.
  D3DXMATRIX odd;
  D3DXMatrixTranslation(&odd, 5, 5, 5);
  device_->SetTransform(D3DTS_WORLD, &odd);
  state.apply();
  EXPECT_EQ(g_D3DApplication->eye.z, -7.0f);
  EXPECT_EQ(g_D3DApplication->at.x, 1.0f);
  EXPECT_EQ(g_D3DApplication->fovY, 0.5f);
  EXPECT_EQ(g_D3DApplication->zFar, 500.0f);
  D3DXMATRIX view, world, expected;
  ASSERT_EQ(device_->GetTransform(D3DTS_VIEW, &view), D3D_OK);
  const D3DXVECTOR3 eye(1, 2, -7), at(1, 2, 3), up(0, 1, 0);
  D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
  EXPECT_EQ(0, std::memcmp(&view, &expected, sizeof view));
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &world), D3D_OK);
  EXPECT_EQ(world._41, 0.0f);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(g_D3DApplication->viewport.Width, velkor::graphic::default_viewport()->Width);

  state.data->current.camera_shake = 0.5f;
  // Copies of the whole engine are compared: a shake that drew numbers from the global generator
  // would change its state and with it the sequence other code gets.
  const auto before = velkor::global_random_engine();
  state.apply();
  const auto after = velkor::global_random_engine();
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
  EXPECT_LE(std::fabs(g_D3DApplication->at.x - 1.0f), 0.5f);
  const D3DXVECTOR3 first_shake = g_D3DApplication->at;
  state.apply();
  // The private generator moves on from frame to frame.
  EXPECT_NE(0, std::memcmp(&first_shake, &g_D3DApplication->at, sizeof first_shake));
}

}  // namespace
