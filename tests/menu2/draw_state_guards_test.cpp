// The guards set what the menu drawing needs and put back exactly what was there, and the clip
// guard falls back to the viewport on a device without scissor test.
#include <gtest/gtest.h>

#include "device/graphics/resources/d3d_texture.h"
#include "menu2/draw_state_guards.h"
#include "tests/support/headless_device.h"

namespace menu2 {
namespace {

// Runs both guards against a small headless device and compares its state before, during and after
// their scopes. Each test first sets values that differ from what the guard applies, then opens a
// block so that the destructor does the restoring, and reads the state back from the device.
// `CDrawStateGuard` changes state on construction, while `CClipGuard` waits for `Apply`. Without
// the scissor capability the clip guard uses the viewport instead, and that is restored in the
// same way.
class DrawStateGuardTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 48)); }
};

// Values no entry sets, so that both the set and the restore show.
uint32_t Before(size_t i) {
  // The index is the position in the guard's own table, so a new table entry is tested without a
  // change here, provided its value differs from the one returned below.
  const D3DRENDERSTATETYPE state = CDrawStateGuard::RenderStates()[i].state;
  switch (state) {
    case D3DRS_CULLMODE: return D3DCULL_NONE;
    case D3DRS_ZFUNC: case D3DRS_ALPHAFUNC: case D3DRS_STENCILFUNC: return D3DCMP_LESS;
    case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: return D3DBLEND_ZERO;
    case D3DRS_BLENDOP: return D3DBLENDOP_SUBTRACT;
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS:
      return D3DSTENCILOP_ZERO;
    case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK: return 0x0F;
    case D3DRS_ALPHAREF: case D3DRS_STENCILREF: return 7;
    case D3DRS_ZENABLE: case D3DRS_ZWRITEENABLE: case D3DRS_LIGHTING:
    case D3DRS_ALPHABLENDENABLE:
      // Switches get the opposite of what the guard sets: an entry that turns a state on starts
      // from 0, and one that turns it off starts from 1.
      return CDrawStateGuard::RenderStates()[i].value ? 0 : 1;
    default: return 1;
  }
}

TEST_F(DrawStateGuardTest, EveryEntryIsSetAndPutBack) {
  const auto& states = CDrawStateGuard::RenderStates();
  for (size_t i = 0; i < states.size(); ++i) {
    ASSERT_EQ(device_->SetRenderState(states[i].state, Before(i)), D3D_OK) << i;
  }
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  // 0x142 is position, diffuse colour and one texture coordinate set.
  device_->SetFVF(0x142);
  ComPtr<IDirect3DVertexBuffer9> buffer;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, buffer.put(), nullptr), D3D_OK);
  // The offset of 4 and the stride of 16 are neither zero nor equal, so a lost or swapped value
  // would show.
  device_->SetStreamSource(0, buffer.get(), 4, 16);
  ComPtr<IDirect3DIndexBuffer9> indices;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, indices.put(),
                                       nullptr),
            D3D_OK);
  device_->SetIndices(indices.get());
  D3DTexture* texture = nullptr;
  ASSERT_EQ(CreateTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
  device_->SetTexture(0, texture->texture.get());
  g_TextureMipLevels = 0;

  {
    // The argument picks the filter: true gives linear, false gives point.
    CDrawStateGuard guard(true);
    for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(Render(states[i].state), states[i].value) << i;
    EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), D3DTADDRESS_WRAP);
    EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSV), D3DTADDRESS_WRAP);
    EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
    EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
    ComPtr<IDirect3DVertexBuffer9> stream;
    uint32_t offset = 9, stride = 9;
    device_->GetStreamSource(0, stream.put(), &offset, &stride);
    // The guard unbinds the vertex and index buffers while it is alive.
    EXPECT_EQ(stream.get(), nullptr);
    ComPtr<IDirect3DIndexBuffer9> bound;
    device_->GetIndices(bound.put());
    EXPECT_EQ(bound.get(), nullptr);
    EXPECT_EQ(g_TextureMipLevels, 1u);
    // Texture and vertex format are changed by hand inside the scope, as drawing code would do, so
    // that putting them back can be seen.
    device_->SetTexture(0, nullptr);
    // 0x44 is a pre-transformed position with diffuse colour.
    device_->SetFVF(0x44);
  }
  {
    // This guard starts from the state the first one restored, so the checks after the block cover
    // both restores.
    CDrawStateGuard point(false);
    EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_POINT);
  }

  for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(Render(states[i].state), Before(i)) << i;
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), D3DTADDRESS_CLAMP);
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSV), D3DTADDRESS_MIRROR);
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), D3DTEXF_ANISOTROPIC);
  EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), D3DTEXF_ANISOTROPIC);
  uint32_t fvf = 0;
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0x142u);
  ComPtr<IDirect3DVertexBuffer9> stream;
  uint32_t offset = 0, stride = 0;
  device_->GetStreamSource(0, stream.put(), &offset, &stride);
  // The same buffer object must come back, together with its offset and stride.
  EXPECT_EQ(stream.get(), buffer.get());
  EXPECT_EQ(offset, 4u);
  EXPECT_EQ(stride, 16u);
  ComPtr<IDirect3DIndexBuffer9> bound;
  device_->GetIndices(bound.put());
  EXPECT_EQ(bound.get(), indices.get());
  ComPtr<IDirect3DBaseTexture9> stage;
  device_->GetTexture(0, stage.put());
  EXPECT_EQ(stage.get(), texture->texture.get());
  // A saved mode of 0 comes back as 1.
  EXPECT_EQ(g_TextureMipLevels, 1u);
  // The stage binding and the local reference are dropped before the texture itself is released.
  device_->SetTexture(0, nullptr);
  stage.reset();
  texture->Release();
}

TEST_F(DrawStateGuardTest, ClipUsesTheScissorAndPutsItBack) {
  const platform::win::RECT before{1, 2, 30, 40};
  device_->SetScissorRect(&before);
  // The scissor test is off beforehand, so both the switch and the rectangle have something to
  // restore.
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  const platform::win::RECT clip{5, 6, 20, 22};
  {
    CClipGuard guard(&clip);
    // Constructing the guard stores the clip but leaves the device alone.
    EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), 0u);  // applied lazily
    guard.Apply();
    EXPECT_TRUE(guard.ScissorApplied());
    EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), 1u);
    platform::win::RECT now{};
    device_->GetScissorRect(&now);
    EXPECT_EQ(now, clip);
  }
  platform::win::RECT after{};
  device_->GetScissorRect(&after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), 0u);
}

TEST_F(DrawStateGuardTest, WithoutTheScissorCapabilityTheViewportClipsAndComesBack) {
  // Clearing this capability bit is what sends the guard down the viewport path.
  g_D3DApplication->caps.RasterCaps &= ~D3DPRASTERCAPS_SCISSORTEST;
  D3DVIEWPORT9 before{0, 0, 64, 48, 0.0f, 1.0f};
  device_->SetViewport(&before);
  const platform::win::RECT clip{5, 6, 20, 22};
  {
    CClipGuard guard(&clip);
    guard.Apply();
    EXPECT_TRUE(guard.ViewportApplied());
    EXPECT_FALSE(guard.ScissorApplied());
    EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), 0u);
    D3DVIEWPORT9 now{};
    device_->GetViewport(&now);
    EXPECT_EQ(now.X, 5u);
    EXPECT_EQ(now.Y, 6u);
    // Width and height are differences of the edges: 20 - 5 = 15 and 22 - 6 = 16.
    EXPECT_EQ(now.Width, 15u);
    EXPECT_EQ(now.Height, 16u);
    // The depth range is carried over from the previous viewport; clipping changes the rectangle
    // alone.
    EXPECT_EQ(now.MaxZ, 1.0f);
    const platform::win::RECT other{0, 0, 10, 10};
    // Once applied, a reset to another rectangle reaches the device without a further `Apply`.
    guard.Reset(&other);
    device_->GetViewport(&now);
    EXPECT_EQ(now.Width, 10u);
  }
  D3DVIEWPORT9 after{};
  device_->GetViewport(&after);
  EXPECT_EQ(after.X, 0u);
  // The viewport from before the guard comes back, not the first clip that `Reset` replaced.
  EXPECT_EQ(after.Width, 64u);
  EXPECT_EQ(after.Height, 48u);
  EXPECT_EQ(after.MaxZ, 1.0f);
}

}  // namespace
}  // namespace menu2
