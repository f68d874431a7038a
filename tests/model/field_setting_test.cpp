// The field settings record: defaults, move assignment, easing and what it sets on the device.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "model/field_setting.h"
#include "tests/support/headless_device.h"
#include "vlib/random/random_engine.h"

namespace {

// Checks SFieldSetting without a device first, for defaults, moving, eye position and easing, then
// on a headless device by calling an Apply method and reading render states, lights and the
// application's view back. Several device tests first set a state to the opposite of what they
// expect, so a call that does nothing fails. Float render states come back as raw bits, which this
// helper copies into a float unchanged.
float as_float(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(FieldSettingTest, DefaultsFollowTheFieldLayer) {
  const SFieldSetting s;
  EXPECT_FLOAT_EQ(s.bg_image_value1, 1.0f);
  EXPECT_EQ(s.camera_min.targetX, -FLT_MAX);
  EXPECT_EQ(s.camera_max.targetZ, FLT_MAX);
  EXPECT_FLOAT_EQ(s.camera_max.yaw, 2.0f * 3.14159265f);
  // Angles are stored in radians: 20 degrees is about 0.349.
  EXPECT_EQ(s.camera.pitch, 20.0f * 0.017453292f);
  EXPECT_EQ(s.camera.distance, 80.0f);
  EXPECT_EQ(s.camera_speed.distance, 1.0f);
  EXPECT_EQ(s.perspective.fov, 3.14159265f / 16.0f);
  EXPECT_EQ(s.perspective.aspect, 1280.0f / 720.0f);
  EXPECT_EQ(s.perspective.far, 2000.0f);
  EXPECT_EQ(s.lights[0].Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(s.lights[0].Diffuse.g, 0.7f);
  // Only the first light has a usable type by default, and even that one starts disabled.
  EXPECT_EQ(s.lights[1].Type, 0);
  EXPECT_EQ(s.light_enabled[0], 0);
  EXPECT_EQ(s.ambient, 0xFF000000u);
  EXPECT_EQ(s.shadow_value3, 0.1f);
  EXPECT_EQ(s.sky_params[3], 9.0f);
  EXPECT_EQ(s.light_scale, 1.0f);
}

TEST(FieldSettingTest, MoveAssignmentEmptiesTheSourceStringsAndCopiesTheRest) {
  SFieldSetting source;
  source.bg_image = "field\\bg";
  source.sky_image = "field\\sky";
  source.fog_end = 300.0f;
  source.camera.yaw = 1.5f;
  SFieldSetting target;
  target = std::move(source);
  EXPECT_EQ(target.bg_image, "field\\bg");
  EXPECT_EQ(target.sky_image, "field\\sky");
  // The standard leaves a moved-from string's content unspecified, so the emptiness is pinned
  // here. Plain values such as fog_end stay readable in the source.
  EXPECT_TRUE(source.bg_image.empty());
  EXPECT_TRUE(source.sky_image.empty());
  EXPECT_EQ(target.fog_end, 300.0f);
  EXPECT_EQ(source.fog_end, 300.0f);
  EXPECT_EQ(target.camera.yaw, 1.5f);
}

TEST(FieldSettingTest, EyeLiesBehindTheLookAtPointTurnedByPitchThenYaw) {
  velkor::graphic::raw_camera_t c;
  c.targetX = 10.0f;
  c.distance = 10.0f;
  D3DXVECTOR3 eye = SFieldSetting::EyePosition(c);
  // With no turn the eye is the target minus the distance along z: (10, 0, 0 - 10).
  EXPECT_NEAR(eye.x, 10.0f, 1e-5f);
  EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.z, -10.0f, 1e-5f);
  c.pitch = 3.14159265f / 2;  // looking straight down
  eye = SFieldSetting::EyePosition(c);
  EXPECT_NEAR(eye.y, 10.0f, 1e-5f);
  c.pitch = 0.0f;
  c.yaw = 3.14159265f / 2;  // looking along +x: the eye lies at -x
  eye = SFieldSetting::EyePosition(c);
  // The quarter yaw moves the offset from z to x: 10 - 10 = 0.
  EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.z, 0.0f, 1e-5f);
}

TEST(FieldSettingTest, EasingSnapsSmallFactorsAndMovesLargeOnesByTheFrameShare) {
  struct Case {
    float factor;
    double dt;
    float expected;  // from 0 toward 10
    bool moving;
  };
  // A factor of 1 or less jumps to the goal, even when no time has passed. Above 1 the step is the
  // gap divided by (factor / share + 1), where a share of 1 is 1/60 s: factor 9 gives 10 / 10 = 1,
  // and two shares give 10 / 5.5, about 1.82. A zero or negative time moves nothing but still
  // reports moving.
  const Case cases[] = {
      {1.0f, 1.0 / 60, 10.0f, false},  {0.5f, 1.0 / 60, 10.0f, false}, {9.0f, 1.0 / 60, 1.0f, true},
      {9.0f, 2.0 / 60, 10.0f / (4.5f + 1.0f), true}, {9.0f, 0.0, 0.0f, true}, {1.0f, 0.0, 10.0f, false},
      {9.0f, -1.0, 0.0f, true},
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    const bool moving = velkor::field::ease_toward(value, 10.0f, c.factor, c.dt, velkor::field::kFrameUnit);
    EXPECT_FLOAT_EQ(value, c.expected) << c.factor << " " << c.dt;
    EXPECT_EQ(moving, c.moving) << c.factor << " " << c.dt;
  }
  // A gap of 0.005 counts as arrived even with a slow factor.
  float value = 9.995f;
  EXPECT_FALSE(velkor::field::ease_toward(value, 10.0f, 9.0f, 1.0 / 60, velkor::field::kFrameUnit));
  // A frame unit of zero cannot be divided by, so the value goes straight to the goal.
  value = 3.0f;
  EXPECT_FALSE(velkor::field::ease_toward(value, 10.0f, 9.0f, 1.0, 0.0));
  EXPECT_EQ(value, 10.0f);
}

TEST(FieldSettingTest, CameraMoveTakesEachValueWithItsOwnFactor) {
  SFieldSetting s;
  s.camera = {};
  // Starting from zero, factor 9 takes a tenth of the gap and factor 4 a fifth: targetY becomes 1,
  // targetZ 2 and distance 10, while the factors of 1 arrive at once. One value still under way is
  // enough for the call to return true.
  s.camera_speed = {1.0f, 9.0f, 4.0f, 1.0f, 1.0f, 9.0f};
  velkor::graphic::raw_camera_t target{10.0f, 10.0f, 10.0f, 1.0f, 0.5f, 100.0f};
  EXPECT_TRUE(s.EaseCamera(1.0 / 60, velkor::field::kFrameUnit, target));
  EXPECT_EQ(s.camera.targetX, 10.0f);
  EXPECT_FLOAT_EQ(s.camera.targetY, 1.0f);
  EXPECT_FLOAT_EQ(s.camera.targetZ, 2.0f);
  EXPECT_EQ(s.camera.yaw, 1.0f);
  EXPECT_EQ(s.camera.pitch, 0.5f);
  EXPECT_FLOAT_EQ(s.camera.distance, 10.0f);
  s.camera_speed = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(s.EaseCamera(0.0, velkor::field::kFrameUnit, target));
  _FLDPERS goal{1.0f, 2.0f, 3.0f, 4.0f};
  s.perspective_speed = {1.0f, 1.0f, 1.0f, 3.0f};
  EXPECT_TRUE(s.EasePerspective(1.0 / 60, velkor::field::kFrameUnit, goal));
  EXPECT_EQ(s.perspective.fov, 1.0f);
  // Factor 3 covers a quarter of the way from 2000 to 4, which gives 1501.
  EXPECT_FLOAT_EQ(s.perspective.far, 2000.0f + (4.0f - 2000.0f) / 4.0f);
}

class FieldSettingDeviceTest : public test_support::HeadlessDeviceTest {};

TEST_F(FieldSettingDeviceTest, LightsAreScaledAndOnlyEnabledOnesAreSet) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  SFieldSetting s;
  // Lighting is on beforehand, so with no light enabled ApplyLights has to switch it off.
  EXPECT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 1), D3D_OK);
  s.ApplyLights();
  EXPECT_EQ(Render(D3DRS_LIGHTING), 0u);

  s.light_enabled[0] = 1;
  s.light_enabled[3] = 1;
  s.lights[3] = s.lights[0];
  s.lights[3].Ambient = D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1.0f};
  s.light_scale = 0.5f;
  // A light left on by someone else; ApplyLights has to turn it off because the settings do not
  // enable it.
  device_->LightEnable(5, 1);
  s.ApplyLights();
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
  D3DLIGHT9 read{};
  ASSERT_EQ(device_->GetLight(3, &read), D3D_OK);
  // The scale of 0.5 reaches alpha as well as colour: 0.7 becomes 0.35 and 1 becomes 0.5.
  EXPECT_FLOAT_EQ(read.Diffuse.r, 0.35f);
  EXPECT_FLOAT_EQ(read.Diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(read.Ambient.g, 0.1f);
  // The stored light keeps its unscaled value; otherwise each further call would dim it again.
  EXPECT_EQ(s.lights[3].Diffuse.r, 0.7f);
  int32_t enabled = -1;
  device_->GetLightEnable(5, &enabled);
  EXPECT_EQ(enabled, 0);
  device_->GetLightEnable(3, &enabled);
  // Tested against zero, since Direct3D reports an enabled light as nonzero, not necessarily 1.
  EXPECT_NE(enabled, 0);
}

TEST_F(FieldSettingDeviceTest, AmbientBytesAreScaledRoundedAndClamped) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  SFieldSetting s;
  s.ambient = 0xFF804001;
  s.ApplyAmbient();
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xFF804001u);
  s.light_scale = 0.5f;
  s.ApplyAmbient();
  // 255 * 0.5 = 127.5 -> 128; 128 -> 64; 64 -> 32; 1 -> 0.5 + 0.5 = 1.
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0x80402001u);
  s.light_scale = 3.0f;
  s.ApplyAmbient();
  // 255 and 128 times 3 stop at 255, 64 becomes 192 (C0) and 1 becomes 3.
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xFFFFC003u);
  s.light_scale = -1.0f;
  s.ApplyAmbient();
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0u);
}

TEST_F(FieldSettingDeviceTest, FogIsLinearRangeFogMovedByTheOffset) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  SFieldSetting s;
  device_->SetRenderState(D3DRS_FOGENABLE, 1);
  // A marker colour: with fog disabled in the settings, only the enable state may change.
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x12345678);
  s.ApplyFog();
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(Render(D3DRS_FOGCOLOR), 0x12345678u);

  s.fog_enable = 1;
  s.fog_color = 0xFF203040;
  s.fog_start = 100.0f;
  s.fog_end = 200.0f;
  s.ApplyFog();
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_FOGVERTEXMODE), static_cast<uint32_t>(D3DFOG_LINEAR));
  EXPECT_EQ(Render(D3DRS_FOGTABLEMODE), static_cast<uint32_t>(D3DFOG_NONE));
  EXPECT_EQ(Render(D3DRS_RANGEFOGENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_FOGCOLOR), 0xFF203040u);
  // While fog_offset has its default, the start and end are used as given and the camera distance
  // plays no part.
  EXPECT_EQ(as_float(Render(D3DRS_FOGSTART)), 100.0f);
  EXPECT_EQ(as_float(Render(D3DRS_FOGEND)), 200.0f);

  s.camera.distance = 80.0f;
  s.fog_offset = 150.0f;  // start 80 - 150 + 100 = 30, end 130
  s.ApplyFog();
  EXPECT_EQ(as_float(Render(D3DRS_FOGSTART)), 30.0f);
  EXPECT_EQ(as_float(Render(D3DRS_FOGEND)), 130.0f);
  s.fog_offset = 500.0f;  // both below 0
  s.ApplyFog();
  // 80 - 500 + 100 = -320 and 80 - 500 + 200 = -220, both held at 0.
  EXPECT_EQ(as_float(Render(D3DRS_FOGSTART)), 0.0f);
  EXPECT_EQ(as_float(Render(D3DRS_FOGEND)), 0.0f);
}

TEST_F(FieldSettingDeviceTest, ViewLooksFromTheEyeAtTheOffsetPointAndShakeDrawsThreeValues) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  SFieldSetting s;
  s.camera = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 10.0f};
  s.camera_offset = D3DXVECTOR3(0.0f, 5.0f, 0.0f);
  s.ApplyView();
  // The eye is 10 behind the target's z of 3, and the offset lifts the look-at height from 2 to 7.
  EXPECT_EQ(g_D3DApplication->eye.z, -7.0f);
  EXPECT_EQ(g_D3DApplication->at.y, 7.0f);
  EXPECT_EQ(g_D3DApplication->up.y, 1.0f);

  s.camera_shake = -2.0f;
  // A copy of the generator, so stepping it three times predicts the state ApplyView has to leave.
  // Drawing more or fewer values would shift the random sequence for later users.
  const auto before = velkor::global_random_engine();
  s.ApplyView();
  auto expected = before;
  for (int i = 0; i < 3; ++i) expected.next();
  EXPECT_EQ(velkor::global_random_engine().w, expected.w);
  // A negative shake still shakes, by at most its magnitude of 2.
  EXPECT_LE(std::fabs(g_D3DApplication->at.x - 1.0f), 2.0f);
}

}  // namespace
