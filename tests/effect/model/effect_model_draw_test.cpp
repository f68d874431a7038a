// An effect model drawn on a real device and read back: a flat ring facing the screen, its
// texture window and clip plane, and the device states it leaves as it found them.
#include <gtest/gtest.h>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/model/effect_model.h"
#include "tests/effect/model/mesh_device_test.h"
#include "tests/support/back_buffer_pixels.h"

namespace {

using namespace efEffect;
using effect_test::MeshDeviceTest;
using test_support::BackBufferPixel;

// Draws a flat textured ring into a 16 by 16 back buffer and judges it by single pixels. SetUp
// makes view and projection the identity, so world x and y are screen coordinates from -1 to 1,
// and paints a two-texel texture whose colour tells which half was sampled. MakeRing builds the
// effect and DrawInScene clears and draws it. The first test varies the texture window and the
// clip plane, the second compares device states before and after the draw.
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr float kHalfPi = 1.57079633f;

class EffectModelDrawTest : public MeshDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; without this wrapper the
    // lines below would run without a device.
    ASSERT_NO_FATAL_FAILURE(MeshDeviceTest::SetUp());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3D_SetTransform(D3DTS_VIEW, &identity);
    D3D_SetTransform(D3DTS_PROJECTION, &identity);
    // The texture is green on its left half and blue on its right half.
    ASSERT_EQ(CreateTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture_), D3D_OK);
    // The right and bottom edges of a RECT are exclusive, so each rectangle covers one texel.
    const platform::win::RECT left{0, 0, 1, 1};
    const platform::win::RECT right{1, 0, 2, 1};
    ASSERT_EQ(texture_->ColorFill(&left, kGreen), D3D_OK);
    ASSERT_EQ(texture_->ColorFill(&right, kBlue), D3D_OK);
  }
  void TearDown() override {
    // Effects go first because a ring holds a reference to the texture, then the fixture's own
    // reference, and the device last.
    effect_test::ResetEffectEngine();
    D3DTexture::ReleaseSlot(&texture_);
    MeshDeviceTest::TearDown();
  }

  // A ring from radius 0.4 to 0.8 around the middle of the screen, u running around it from -y
  // (u = 0) through +x (0.25) and +y to -x (0.75).
  CEffectModel* MakeRing(const float window[4]) {
    SEffectModelDesc desc;
    desc.position = D3DXVECTOR3(0.0f, 0.0f, 0.5f);
    // The cylinder's rings have radii 1.0 and 0.5, which the scale turns into 0.8 and 0.4. A y
    // scale of 0 removes the height and leaves a flat ring.
    desc.scale = D3DXVECTOR3(0.8f, 0.0f, 0.8f);
    // Scaled flat, the ring lies in the x-z plane and would be seen edge on; a quarter turn about
    // x brings it into the screen plane.
    desc.angle = kHalfPi;
    std::copy(window, window + 4, desc.window);
    auto* ring = new CEffectModel(desc, 5, 1.0);
    ring->axis = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(ring->model.CreateCylinder(32, 1.0f, 0.5f));
    // Gives the ring a reference of its own, apart from the one the fixture releases in TearDown.
    texture_->AddRef();
    ring->texture = texture_;
    return ring;
  }

  void DrawInScene(CEffectModel* model) {
    // Black marks pixels the ring did not reach, and the far depth of 1 lets the ring at 0.5 pass
    // the depth test.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_TRUE(model->Draw());
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  D3DTexture* texture_ = nullptr;
};

}  // namespace

TEST_F(EffectModelDrawTest, TheRingShowsItsTextureWindowAndIsCutByItsClipPlane) {
  struct Case {
    const char* name;
    float window[4];
    bool clip;
    uint32_t at_minus_x;  // u = 0.75
    uint32_t at_plus_x;   // u = 0.25
  };
  // The window maps u to left + u x (right - left). For the right half, 0.25 becomes 0.625 and
  // 0.75 becomes 0.875, both on blue; for the left half they become 0.125 and 0.375, both on
  // green.
  const Case cases[] = {
      {"the whole texture", {0.0f, 0.0f, 1.0f, 1.0f}, false, kBlue, kGreen},
      {"its right half", {0.5f, 0.0f, 1.0f, 1.0f}, false, kBlue, kBlue},
      {"its left half", {0.0f, 0.0f, 0.5f, 1.0f}, false, kGreen, kGreen},
      {"only x >= 0 kept", {0.0f, 0.0f, 1.0f, 1.0f}, true, kBlack, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test::ResetEffectEngine();
    CEffectModel* ring = MakeRing(c.window);
    ring->clip = c.clip;
    // The plane is set in the unclipped cases too, so they also show that it has no effect while
    // clip is false.
    ring->clipPlane[0] = 1.0f;
    ASSERT_NO_FATAL_FAILURE(DrawInScene(ring));
    // Column / 8 - 1 gives x: column 2 lies at -0.75 and column 13 at 0.625, both between the
    // radii 0.4 and 0.8.
    EXPECT_EQ(BackBufferPixel(device_, 2, 8), c.at_minus_x);
    EXPECT_EQ(BackBufferPixel(device_, 13, 8), c.at_plus_x);
    EXPECT_EQ(BackBufferPixel(device_, 8, 8), kBlack);  // the hole
    EXPECT_EQ(BackBufferPixel(device_, 0, 0), kBlack);
  }
}

TEST_F(EffectModelDrawTest, TheStatesItDrawsWithArePutBackAndTheWorldStaysCached) {
  // Known values are set first so that the checks after the draw do not merely meet Direct3D's
  // defaults, which are counter-clockwise culling and wrapped addressing.
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 1), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), D3D_OK);
  const float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  CEffectModel* ring = MakeRing(window);
  ring->clip = true;
  ring->clipPlane[0] = 1.0f;
  ASSERT_NO_FATAL_FAILURE(DrawInScene(ring));
  // Shows that the ring was really drawn; a Draw that did nothing would leave the states untouched
  // as well.
  EXPECT_EQ(BackBufferPixel(device_, 13, 8), kGreen);

  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_CW));
  EXPECT_EQ(Render(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(Render(D3DRS_CLIPPLANEENABLE), 0u);
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), static_cast<uint32_t>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSV), static_cast<uint32_t>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), 0u);
  // The world matrix is the exception: it is not put back. The device and the application's cached
  // copy must both hold the ring's matrix, or the cache would misreport the device.
  const D3DXMATRIX world = ring->ComputeWorld();
  D3DXMATRIX onDevice;
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &onDevice), D3D_OK);
  EXPECT_EQ(onDevice, world);
  EXPECT_EQ(g_D3DApplication->world, world);
}
