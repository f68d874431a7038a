// The view state effects draw against, on a real device: the fog snapshot, the billboard view of
// the application's camera and viewport, and the effect camera placing the device camera.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_camera.h"
#include "effect/resources/fog_state.h"
#include "tests/support/headless_device.h"

namespace {

// Sets fog states, a viewport and camera keys on a small headless device, then checks what the fog
// snapshot, the billboard view and the effect camera derive from them. Fog floats go through the
// render states as raw bit patterns. The billboard view and the effect camera are shared objects
// reached through getters, so the fixture puts both back after each test, before the device goes.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

class EffectViewDevice : public test_support::HeadlessDeviceTest {
 protected:
  // A fatal failure inside CreateDevice only leaves that function, so the wrapper is what stops
  // the setup here.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 32)); }
  void TearDown() override {
    GetEffectCamera().Reset();
    GetBillboardView() = SBillboardView{};
    HeadlessDeviceTest::TearDown();
  }

  // Gives the vertex and table modes different values, so that a test can tell which of the two
  // states a capture read.
  void SetFog(uint32_t enabled, uint32_t rangeFog) {
    device_->SetRenderState(D3DRS_FOGENABLE, enabled);
    device_->SetRenderState(D3DRS_RANGEFOGENABLE, rangeFog);
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP2);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGDENSITY, Bits(0.25f));
    device_->SetRenderState(D3DRS_FOGSTART, Bits(3.0f));
    device_->SetRenderState(D3DRS_FOGEND, Bits(9.0f));
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF102030);
  }
};

TEST_F(EffectViewDevice, FogCaptureTakesTheVertexModeUnderRangeFogAndTheTableModeOtherwise) {
  SFogState fog;
  SetFog(1, 1);
  ASSERT_TRUE(fog.Capture());
  EXPECT_TRUE(fog.enabled);
  EXPECT_EQ(fog.modeState, D3DRS_FOGVERTEXMODE);
  EXPECT_EQ(fog.mode, D3DFOG_EXP2);
  EXPECT_EQ(fog.density, 0.25f);
  EXPECT_EQ(fog.color, 0xFF102030u);

  SetFog(1, 0);
  ASSERT_TRUE(fog.Capture());
  EXPECT_EQ(fog.modeState, D3DRS_FOGTABLEMODE);
  EXPECT_EQ(fog.mode, D3DFOG_LINEAR);
  // Under linear fog this field holds the fog start, hence 3 and not the 0.25 written as density.
  EXPECT_EQ(fog.density, 3.0f);
  EXPECT_EQ(fog.end, 9.0f);

  // The same snapshot is captured again, so the linear mode left from the last capture must be
  // cleared to 0.
  SetFog(0, 1);
  EXPECT_FALSE(fog.Capture());
  EXPECT_FALSE(fog.enabled);
  EXPECT_EQ(fog.mode, 0);
}

TEST_F(EffectViewDevice, BillboardViewTakesTheViewportAndTheCameraOfTheApplication) {
  // Placed off the origin so that the offsets count: the centre is (32, 16), and divided by the
  // half size (16, 8) it gives 2 on both axes.
  const D3DVIEWPORT9 viewport = {16, 8, 32, 16, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  ASSERT_EQ(D3D_SetPerspective(0.5f, 2.0f, 1.0f, 100.0f), D3D_OK);
  // Ten up and ten back looks down at 45 degrees: the distance is the root of 200 and the pitch a
  // quarter of pi.
  const D3DXVECTOR3 eye(0.0f, 10.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);

  SBillboardView& view = GetBillboardView();
  view.Update();
  EXPECT_TRUE(view.valid);
  EXPECT_EQ(view.halfWidth, 16.0f);
  EXPECT_EQ(view.halfHeight, 8.0f);
  EXPECT_EQ(view.offsetX, 2.0f);
  EXPECT_EQ(view.offsetY, 2.0f);
  EXPECT_FLOAT_EQ(view.distance, std::sqrt(200.0f));
  EXPECT_FLOAT_EQ(view.yaw, 0.0f);
  EXPECT_FLOAT_EQ(view.pitch, 0.78539819f);
  EXPECT_FLOAT_EQ(view.direction.y, -std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(view.right.x, std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(view.projectionScale, 16.0f * g_D3DApplication->projection._11);
  const D3DXMATRIX expected = g_D3DApplication->view * g_D3DApplication->projection;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view.viewProj.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << i;
}

TEST_F(EffectViewDevice, EffectCameraPlacesTheEyeOnlyWhileAnEffectUsesIt) {
  const D3DXVECTOR3 eye(1.0f, 2.0f, 3.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
  SEffectCamera& camera = GetEffectCamera();
  SEffectCameraKey key;
  // The first three values are the target, the tenth is the turn in radians and the thirteenth the
  // distance back from the target.
  key.values = {4.0f, 0.0f, 2.0f, 0, 0, 0, 0.0f, 1.0f, 0.0f, 1.5707964f, 0.0f, 0, 10.0f, 0};
  camera.curve.keys = {key};
  camera.curve.times = {0.0};
  camera.current = key;

  camera.Apply();
  EXPECT_EQ(g_D3DApplication->eye, eye) << "no effect holds the camera";

  camera.users = 1;
  camera.Apply();
  // Ten units back from the target, turned a quarter about y: from -z to -x.
  EXPECT_NEAR(g_D3DApplication->eye.x, -6.0f, 1e-5f);
  EXPECT_NEAR(g_D3DApplication->eye.y, 0.0f, 1e-5f);
  EXPECT_NEAR(g_D3DApplication->eye.z, 2.0f, 1e-5f);
  EXPECT_EQ(g_D3DApplication->at, D3DXVECTOR3(4.0f, 0.0f, 2.0f));
  // Apply refreshes the billboard view itself; Update is not called here. From x = -6 to the
  // target at x = 4 the view runs along +x.
  EXPECT_NEAR(GetBillboardView().direction.x, 1.0f, 1e-5f);
}

TEST_F(EffectViewDevice, EffectCameraRunsItsDurationUntilTheEasedPositionReachesTheEnd) {
  SEffectCamera& camera = GetEffectCamera();
  SEffectCameraKey first, last;
  first.values[12] = 10.0f;
  last.values[12] = 20.0f;
  camera.curve.keys = {first, last};
  camera.curve.times = {0.0, 1.0};
  camera.curve.length = 1.0;
  camera.duration = 2.0;
  camera.easing = EaseSquare;
  // One second of two is position 0.5, which the square easing turns into 0.25: 10 + 0.25 * 10 =
  // 12.5.
  camera.Advance(1.0);
  EXPECT_FLOAT_EQ(camera.current.values[12], 12.5f);
  EXPECT_EQ(camera.duration, 2.0);
  camera.Advance(1.0);
  EXPECT_FLOAT_EQ(camera.current.values[12], 20.0f);
  // A duration of 0 marks the camera as at rest, so the next Advance leaves elapsed at 2.
  EXPECT_EQ(camera.duration, 0.0);
  camera.Advance(1.0);
  EXPECT_EQ(camera.elapsed, 2.0) << "a camera at rest stays";
}

}  // namespace
