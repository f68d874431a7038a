// State guards: each restores what it read, nested guards unwind to the outer state exactly,
// and a value that could not be read is never written back.
#include <gtest/gtest.h>

#include <utility>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "tests/support/headless_device.h"

namespace {

using namespace velkor::graphic;

// Fixture with a small device and two helpers: one takes a snapshot of the states that a screen
// guard changes, the other pair hides the device from code that reaches it through
// g_D3DApplication.
class GraphicGuardTest : public test_support::HeadlessDeviceTest {
 protected:
  // An ASSERT inside CreateDevice only leaves that function. The wrapper passes the failure on, so
  // a test body does not run without a device.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16)); }


  // Every state the screen guard touches, as now.
  std::vector<uint32_t> ScreenStates() {
    // The order of the values is fixed, so two snapshots can be compared element by element. There
    // are 40 of them: the vertex format, 18 render states, 10 states for each of two samplers and
    // one stage state.
    std::vector<uint32_t> values;
    uint32_t fvf = 0;
    EXPECT_EQ(device_->GetFVF(&fvf), D3D_OK);
    values.push_back(fvf);
    for (D3DRENDERSTATETYPE state :
         {D3DRS_CULLMODE, D3DRS_LIGHTING, D3DRS_SPECULARENABLE, D3DRS_FOGENABLE, D3DRS_ZENABLE,
          D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS,
          D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF, D3DRS_ALPHABLENDENABLE,
          D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_TEXTUREFACTOR,
          D3DRS_SEPARATEALPHABLENDENABLE}) {
      values.push_back(Render(state));
    }
    for (uint32_t sampler : {0u, 1u}) {
      for (D3DSAMPLERSTATETYPE type :
           {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS,
            D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY, D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV,
            D3DSAMP_ADDRESSW, D3DSAMP_BORDERCOLOR}) {
        values.push_back(Sampler(sampler, type));
      }
    }
    // Stage 1 is the only texture stage in the snapshot, and only its colour operation.
    values.push_back(Stage(1, D3DTSS_COLOROP));
    return values;
  }

  // Takes the device away from the application for a while, so that nothing can be read.
  ComPtr<IDirect3DDevice9Ex> TakeDevice() { return std::move(g_D3DApplication->device); }
  // The caller of TakeDevice holds the application's reference in the meantime and has to hand it
  // back here, before anything looks for the device through the application again.
  void GiveBack(ComPtr<IDirect3DDevice9Ex> device) { g_D3DApplication->device = std::move(device); }
};

}  // namespace

TEST_F(GraphicGuardTest, NestedScreenGuardsRestoreTheOuterStateExactly) {
  // Odd values everywhere the guard goes, so that a restore of a default would show.
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x42), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x12345678), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
  // Taken before the first guard exists, so this is the state that must be back once both guards
  // are gone.
  const std::vector<uint32_t> outer = ScreenStates();
  {
    // The constructor saves the current states and then sets its own, which the checks below
    // sample. Each expected value that replaces one set above differs from it, for example
    // INVSRCALPHA against ONE.
    screen_state_guard_t first;
    EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<uint32_t>(D3DZB_FALSE));
    EXPECT_EQ(Render(D3DRS_ALPHAFUNC), static_cast<uint32_t>(D3DCMP_GREATER));
    EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), static_cast<uint32_t>(D3DTADDRESS_CLAMP));
    // The two samplers are set differently: sampler 0 clamps and sampler 1 wraps. The mirror mode
    // set above on sampler 1 must be gone.
    EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSU), static_cast<uint32_t>(D3DTADDRESS_WRAP));
    EXPECT_EQ(Sampler(1, D3DSAMP_MINFILTER), static_cast<uint32_t>(D3DTEXF_POINT));
    EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_DISABLE));
    uint32_t fvf = 0;
    EXPECT_EQ(device_->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);

    // These two changes are made under the first guard, so the second guard has to bring back 0x17
    // and ZERO, not the values the first guard chose.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x17), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO), D3D_OK);
    const std::vector<uint32_t> inner = ScreenStates();
    {
      screen_state_guard_t second;
      // Gives the second guard a change of its own to undo, beyond the states it sets itself.
      ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
    }
    // Only the second guard has ended here. Had it restored the first guard's setup or the device
    // defaults, the alpha reference would no longer be 0x17.
    EXPECT_EQ(ScreenStates(), inner);
  }
  // Guards unwind in reverse order, so the first one writes last and its saved values win over all
  // that happened inside.
  EXPECT_EQ(ScreenStates(), outer);
}

TEST_F(GraphicGuardTest, AGuardThatCouldNotReadWritesNothingBack) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL), D3D_OK);
  // From here until GiveBack the application has no device, which makes the read in the guard's
  // constructor fail.
  ComPtr<IDirect3DDevice9Ex> device = TakeDevice();
  {
    render_state_guard_t guard(D3DRS_ZFUNC, D3DCMP_NEVER);
    EXPECT_FALSE(guard.saved());
    // The device returns before the guard ends. Otherwise the destructor would have no device to
    // write to, and the test would pass even if the guard tried to write.
    GiveBack(std::move(device));
    // LESS differs from the starting EQUAL, from the guard's NEVER and from zero, so whichever of
    // these the guard might write back would be seen.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
  }
  // The guard's zero was never read from the device, so it was not written.
  EXPECT_EQ(Render(D3DRS_ZFUNC), static_cast<uint32_t>(D3DCMP_LESS));

  // A state the device does not know cannot be read: the guard ends without a write.
  render_state_guard_t unknown(static_cast<D3DRENDERSTATETYPE>(3), 1);
  EXPECT_FALSE(unknown.saved());
}

TEST_F(GraphicGuardTest, SingleStateGuardsSetTheirValueAndRestoreTheOldOne) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILREF, 5), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP), D3D_OK);
  {
    // The guards without an argument either set a fixed value or, as with the stencil reference,
    // only remember the old one; the last two take the value to set. All five cover different
    // states, so the order in which they end does not matter.
    lighting_guard_t lighting;
    stencil_func_guard_t stencilFunc;
    stencil_ref_guard_t stencilRef;
    dest_blend_guard_t destBlend(D3DBLEND_INVDESTCOLOR);
    address_v_guard_t addressV(D3DTADDRESS_BORDER);
    EXPECT_EQ(Render(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(Render(D3DRS_STENCILFUNC), static_cast<uint32_t>(D3DCMP_ALWAYS));
    EXPECT_EQ(Render(D3DRS_STENCILREF), 5u);  // restorer only
    EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_INVDESTCOLOR));
    EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSV), static_cast<uint32_t>(D3DTADDRESS_BORDER));
    // Since this guard sets nothing itself, the state must be changed by hand here. Without the 9,
    // the later check for 5 would pass with no restore at all.
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILREF, 9), D3D_OK);
  }
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(Render(D3DRS_STENCILFUNC), static_cast<uint32_t>(D3DCMP_LESS));
  EXPECT_EQ(Render(D3DRS_STENCILREF), 5u);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSV), static_cast<uint32_t>(D3DTADDRESS_WRAP));
}

TEST_F(GraphicGuardTest, FilterGuardRestoresBothFiltersOfSamplerZero) {
  // The two filters start out different, so a guard that saved one value and wrote it to both
  // would fail the checks after the scope.
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
  {
    filter_guard_t guard(D3DTEXF_POINT);
    EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), static_cast<uint32_t>(D3DTEXF_POINT));
    EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), static_cast<uint32_t>(D3DTEXF_POINT));
  }
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), static_cast<uint32_t>(D3DTEXF_ANISOTROPIC));
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), static_cast<uint32_t>(D3DTEXF_LINEAR));
}

TEST_F(GraphicGuardTest, BindingGuardsUnbindForTheScopeAndRebindTheSameObjects) {
  ComPtr<IDirect3DVertexBuffer9> buffer;
  // A vertex of this format takes 20 bytes: four floats for the position with its w term and 4
  // bytes of colour.
  ASSERT_EQ(device_->CreateVertexBuffer(96, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_DEFAULT,
                                        buffer.put(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DIndexBuffer9> indices;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, indices.put(),
                                       nullptr),
            D3D_OK);
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.put(),
                                   nullptr),
            D3D_OK);
  // The offset of 20 skips one whole vertex. It is not zero, so a guard that rebinds the buffer
  // but forgets the offset is caught.
  ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 20, 20), D3D_OK);
  ASSERT_EQ(device_->SetIndices(indices.get()), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, texture.get()), D3D_OK);
  {
    // Each constructor keeps the bound object and then unbinds it; the destructors bind the same
    // objects again.
    texture_guard_t textureGuard;
    stream_source_guard_t streamGuard;
    index_guard_t indexGuard;
    // The device's getters add a reference to what they return, and these holders release it at
    // the end of the scope, so the test leaves no extra references behind.
    ComPtr<IDirect3DBaseTexture9> boundTexture;
    ComPtr<IDirect3DVertexBuffer9> boundBuffer;
    ComPtr<IDirect3DIndexBuffer9> boundIndices;
    uint32_t offset = 0, stride = 0;
    EXPECT_EQ(device_->GetTexture(0, boundTexture.put()), D3D_OK);
    EXPECT_EQ(device_->GetStreamSource(0, boundBuffer.put(), &offset, &stride), D3D_OK);
    EXPECT_EQ(device_->GetIndices(boundIndices.put()), D3D_OK);
    EXPECT_EQ(boundTexture.get(), nullptr);
    EXPECT_EQ(boundBuffer.get(), nullptr);
    EXPECT_EQ(boundIndices.get(), nullptr);
  }
  ComPtr<IDirect3DBaseTexture9> boundTexture;
  ComPtr<IDirect3DVertexBuffer9> boundBuffer;
  ComPtr<IDirect3DIndexBuffer9> boundIndices;
  uint32_t offset = 0, stride = 0;
  EXPECT_EQ(device_->GetTexture(0, boundTexture.put()), D3D_OK);
  EXPECT_EQ(device_->GetStreamSource(0, boundBuffer.put(), &offset, &stride), D3D_OK);
  EXPECT_EQ(device_->GetIndices(boundIndices.put()), D3D_OK);
  // Pointers are compared, because an equal but different object would not be a restore.
  EXPECT_EQ(boundTexture.get(), texture.get());
  EXPECT_EQ(boundBuffer.get(), buffer.get());
  EXPECT_EQ(offset, 20u);
  EXPECT_EQ(stride, 20u);
  EXPECT_EQ(boundIndices.get(), indices.get());
}

TEST_F(GraphicGuardTest, StageGuardInvertsColoursAndClearsTheShaderFlagForItsScope) {
  int shaderEnable = 1;
  settings_links_t links;
  // The settings keep a pointer to this local variable, so the guard can clear the flag and later
  // put it back through the link.
  links.shader_use = &shaderEnable;
  set_settings_links(links);
  ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2), D3D_OK);
  {
    stage_state_guard_t guard;
    EXPECT_EQ(shaderEnable, 0);
    // SUBTRACT gives the first argument minus the second. With a white constant as the first, the
    // result is one minus the second, so a channel of 0.25 becomes 0.75.
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_SUBTRACT));
    EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), D3DTA_CONSTANT);
    EXPECT_EQ(Stage(0, D3DTSS_CONSTANT), 0xFFFFFFFFu);
    EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG2), D3DTA_DIFFUSE);
    // The guard reaches stage 2 as well, which is why its alpha operation was given a distinct
    // value before the scope.
    EXPECT_EQ(Stage(2, D3DTSS_ALPHAOP), static_cast<uint32_t>(D3DTOP_DISABLE));
  }
  EXPECT_EQ(shaderEnable, 1);
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_MODULATE));
  EXPECT_EQ(Stage(2, D3DTSS_ALPHAOP), static_cast<uint32_t>(D3DTOP_SELECTARG2));
  // Drops the pointer to shaderEnable before that variable goes out of scope.
  set_settings_links({});
}

TEST_F(GraphicGuardTest, SceneGuardGivesBackWhatTheSceneChanged) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  light.Direction = {0.0f, -1.0f, 0.0f};
  // Light 0, its enable flag, fog, ambient and anisotropy get values that the scene below
  // overwrites, so each needs its own restore.
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, 1), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 4), D3D_OK);
  {
    // This guard does two jobs: it sets some states for the scene, such as lighting and depth, and
    // it saves others, such as fog, that it leaves as they are.
    scene_state_guard_t guard;
    EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<uint32_t>(D3DZB_TRUE));
    EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);  // kept, not changed
    EXPECT_EQ(Sampler(0, D3DSAMP_MAXANISOTROPY), 4u);
    EXPECT_EQ(Sampler(1, D3DSAMP_MAXANISOTROPY), 1u);
    // What the scene sets while it draws.
    D3DLIGHT9 sceneLight{};
    sceneLight.Type = D3DLIGHT_POINT;
    sceneLight.Range = 10.0f;
    sceneLight.Attenuation0 = 1.0f;
    // SetLight replaces the whole description, so the directional type and the colours from above
    // are gone until the guard writes its saved copy.
    ASSERT_EQ(device_->SetLight(0, &sceneLight), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 8), D3D_OK);
  }
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xFF202020u);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAXANISOTROPY), 4u);
  D3DLIGHT9 after{};
  int32_t enabled = 0;
  ASSERT_EQ(device_->GetLight(0, &after), D3D_OK);
  ASSERT_EQ(device_->GetLightEnable(0, &enabled), D3D_OK);
  EXPECT_EQ(after.Type, D3DLIGHT_DIRECTIONAL);
  // Green alone was 0.25, and the scene's light has zero there, so this value can only come from
  // the saved light.
  EXPECT_EQ(after.Diffuse.g, 0.25f);
  // The flag is a Windows BOOL, where each non-zero value means true, so the check does not ask
  // for exactly 1.
  EXPECT_NE(enabled, 0);
}
