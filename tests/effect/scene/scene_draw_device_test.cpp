// The ambient scene drawn on a headless device: more particles than one batch of quads holds,
// drawn through its own camera, with the device's camera back afterwards; hidden, nothing.
#include <gtest/gtest.h>

#include "device/graphics/application/d3d_application.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_update.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_mgr.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using namespace efEffect;

// Fills the ambient scene with sparks, draws its layer into a 64 by 64 back buffer and counts the
// pixels that are no longer black. The fixture clears the effect engine, the scene settings and
// the scene camera before and after each test, since all three are shared. The test then compares
// the application's camera with the copy taken before the draw.
class SceneDrawDevice : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    Reset();
  }
  void TearDown() override {
    Reset();
    HeadlessDeviceTest::TearDown();
  }
  static void Reset() {
    effect_test::ResetEffectEngine();
    GetSceneInfo() = {};
    GetSceneCamera() = {};
  }

  // Three hundred tall sparks in front of the scene camera.
  CSceneMgr* SparksScene() {
    SetSceneInfo(kSceneBlueSparks, nullptr, 0.0001f, 20.0f, 1.0);
    // Must follow SetSceneInfo, which resets the area for the kinds it knows.
    SetSceneArea(3.0f, 1.0f, -1.0f);
    ExecScene(false);
    UpdateEffects(0.0);
    CSceneMgr* scene = CSceneMgr::Existing();
    // With elapsed equal to the step, the step starts at 0 and all 300 spawns fall due in this one
    // update.
    scene->elapsed = 1.5;
    scene->Update(1.5);
    return scene;
  }

  int LitPixels() {
    // EXPECT is used because a gtest ASSERT cannot return from a function with a result.
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawEffects(5, kEffectAllGroups);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) lit += test_support::BackBufferPixel(device_, x, y) != 0xFF000000u ? 1 : 0;
    }
    return lit;
  }
};

TEST_F(SceneDrawDevice, MoreParticlesThanOneBatchDrawAndTheDeviceCameraComesBack) {
  const D3DXVECTOR3 eye(0.0f, 100.0f, -100.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
  const D3DXMATRIX view = g_D3DApplication->view;
  const D3DXMATRIX projection = g_D3DApplication->projection;
  CSceneMgr* scene = SparksScene();
  ASSERT_EQ(scene->AliveParticles(), 300u);
  EXPECT_GT(LitPixels(), 0);
  EXPECT_EQ(g_D3DApplication->view, view);
  EXPECT_EQ(g_D3DApplication->projection, projection);
  EXPECT_EQ(g_D3DApplication->eye, eye);

  // Hiding leaves the scene and its particles in place; only the drawing stops.
  SetSceneVisible(false);
  EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
