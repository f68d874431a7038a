// Render- and sampler-state guards on the application's device: set for a scope, written back
// after, and harmless when there is nothing to change.
#include <SDL.h>
#include <gtest/gtest.h>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "platform/win/window_object.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace {

class StateGuard : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure here also keeps the test body from running, so no test goes on without its
    // device.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
  }


};

}  // namespace

// The inner guard saves D3DBLEND_SRCALPHA, the value the outer one set. Guards must therefore be
// restored last to first: the other way round would end on D3DBLEND_SRCALPHA instead of
// D3DBLEND_ONE.
TEST_F(StateGuard, RenderStateIsSetForTheScopeAndNestedGuardsUnwindInOrder) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
  const SavedRenderState outer = SaveAndSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  const SavedRenderState inner = SaveAndSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), D3DBLEND_ZERO);
  RestoreRenderState(inner);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  RestoreRenderState(outer);
  EXPECT_EQ(Render(D3DRS_SRCBLEND), D3DBLEND_ONE);
}

// Sampler 1 is read as a control, and both samplers are expected to hold the device's default
// point filter outside the guard.
TEST_F(StateGuard, SamplerGuardChangesSamplerZeroOnly) {
  const SavedSamplerState saved = SaveAndSetSamplerState(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  EXPECT_EQ(saved.sampler, 0u);
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
  EXPECT_EQ(Sampler(1, D3DSAMP_MINFILTER), D3DTEXF_POINT);
  // Changed while the guard is live, to show that the restore writes back the one state it saved
  // and not the whole sampler.
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC), D3D_OK);
  RestoreSamplerState(saved);
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), D3DTEXF_ANISOTROPIC);  // not the guard's business
}

TEST_F(StateGuard, UnreadableStatesMarkTheGuardAndRestoreNothing) {
  // The value 3 names no render state the device can read, so the guard is marked with
  // kUnchangedState and its restore has to be a no-op.
  const SavedRenderState render = SaveAndSetRenderState(static_cast<D3DRENDERSTATETYPE>(3), 1);
  EXPECT_EQ(render.state, kUnchangedState);
  RestoreRenderState(render);
  const SavedSamplerState sampler = SaveAndSetSamplerState(static_cast<D3DSAMPLERSTATETYPE>(99), 1);
  EXPECT_EQ(sampler.type, kUnchangedState);
  RestoreSamplerState(sampler);

  // Without a device nothing can be read either; the restore after the device is back must
  // not write the guard's zero into anything.
  ComPtr<IDirect3DDevice9Ex> device = std::move(g_D3DApplication->device);
  // The application's device pointer is empty here, so the call has nothing to read from or write
  // to. The pointer must be moved back before the fixture goes on.
  const SavedRenderState orphan = SaveAndSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  EXPECT_EQ(orphan.state, kUnchangedState);
  g_D3DApplication->device = std::move(device);
  RestoreRenderState(orphan);
  // D3DZB_FALSE is zero, so either a set that got through or a restore that wrote zero would show
  // up here.
  EXPECT_EQ(Render(D3DRS_ZENABLE), D3DZB_TRUE);
}

// Stage 1 gets an operation of its own first, so a guard that touched the wrong stage would be
// noticed. Stage 0 is expected to return to D3DTOP_MODULATE, its default.
TEST_F(StateGuard, TextureStageGuardChangesStageZeroAndSkipsWhatItCannotRead) {
  ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
  const SavedTextureStageState saved = SaveAndSetTextureStageState(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), D3DTOP_MODULATE2X);
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), D3DTOP_ADD);
  RestoreTextureStageState(saved);
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), D3DTOP_MODULATE);

  // An unknown state type follows the same path as for the other guards: marked on saving, skipped
  // on restoring.
  const SavedTextureStageState unknown =
      SaveAndSetTextureStageState(static_cast<D3DTEXTURESTAGESTATETYPE>(99), 1);
  EXPECT_EQ(unknown.type, kUnchangedState);
  RestoreTextureStageState(unknown);

  ComPtr<IDirect3DDevice9Ex> device = std::move(g_D3DApplication->device);
  // D3DTOP_DISABLE differs from the default, so the last check would fail if this call or its
  // restore reached stage 0.
  const SavedTextureStageState orphan = SaveAndSetTextureStageState(D3DTSS_COLOROP, D3DTOP_DISABLE);
  EXPECT_EQ(orphan.type, kUnchangedState);
  g_D3DApplication->device = std::move(device);
  RestoreTextureStageState(orphan);
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
}
