// Bolts and beams on a real device, read back pixel by pixel: the ribbon keeps the width the
// projection gives it, points behind the camera draw nothing, a beam thins with age, and the
// depth state each one changes is put back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/resources/billboard_view.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using namespace efEffect;

// Draws one bolt or beam at a time on a small black back buffer and judges it by the pixels read
// back. The fixture sets up a fixed camera and a white texture, so a lit pixel shows the effect's
// own colour. Expected positions are not hard-coded: they come from the billboard view's
// projection scale, divided by the camera distance. Most tests then change one field of the same
// effect and draw again to see what that field does.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr float kDistance = 20.0f;

class RibbonDevice : public test_support::HeadlessDeviceTest {
 protected:
  // The billboard view is updated after the viewport, projection and camera are set, because the
  // size calculations below read its projection scale. The aspect of 1.5 matches 96 / 64.
  void SetUp() override {
    effect_test::ResetEffectEngine();
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kWidth, kHeight));
    const D3DVIEWPORT9 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
    ASSERT_EQ(D3D_SetPerspective(0.8f, 1.5f, 1.0f, 100.0f), D3D_OK);
    const D3DXVECTOR3 eye(0.0f, 0.0f, -kDistance), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3D_SetView(&eye, &at, &up);
    GetBillboardView().Update();
    ASSERT_EQ(CreateTexture(16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white_), S_OK);
    ASSERT_EQ(white_->ColorFill(nullptr, 0xFFFFFFFF), S_OK);
  }
  // The effects go before the texture they use, and the device goes last. The billboard view is
  // global, so it is put back to its defaults for later tests.
  void TearDown() override {
    effect_test::ResetEffectEngine();
    D3DTexture::ReleaseSlot(&white_);
    GetBillboardView() = SBillboardView{};
    HeadlessDeviceTest::TearDown();
  }

  // The half width in pixels of a ribbon of `width` at the origin's depth.
  static float HalfWidthPixels(float width) { return GetBillboardView().projectionScale * width / kDistance; }

  // Draws `effect` alone on black and counts the pixels that are not black.
  std::vector<uint32_t> DrawAlone(CEffect& effect) {
    // Depth testing is switched on before each draw, so a test can see whether an effect that
    // turns it off restores it. Clearing the depth buffer too keeps one draw from hiding the next.
    device_->SetRenderState(D3DRS_ZENABLE, 1);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device_->BeginScene();
    effect.Draw();
    device_->EndScene();
    return test_support::OpaqueBackBufferPixels(device_);
  }

  static size_t LitCount(const std::vector<uint32_t>& pixels) {
    size_t lit = 0;
    for (uint32_t pixel : pixels) lit += pixel != kBlack;
    return lit;
  }

  // Rows lit in column x.
  static int LitRows(const std::vector<uint32_t>& pixels, int x) {
    int rows = 0;
    for (int y = 0; y < kHeight; ++y) rows += pixels[static_cast<size_t>(y * kWidth + x)] != kBlack;
    return rows;
  }

  CEffectThunder* StraightBolt(float z = 0.0f) {
    auto* bolt = new CEffectThunder({-6.0f, 0.0f, z}, {0.0f, 0.0f, z}, {6.0f, 0.0f, z}, 1.0f, 0.0f, 0.0f);
    // The point count is set before make_path because the path is built for that count; a later
    // change makes the bolt draw nothing.
    bolt->pointCount = 4;
    bolt->last = 4;
    bolt->make_path();
    bolt->texture = white_;
    // This reference is for the bolt; the fixture keeps its own until TearDown.
    white_->AddRef();
    return bolt;
  }

  D3DTexture* white_ = nullptr;
};

TEST_F(RibbonDevice, ABoltIsABandOfTheProjectedWidthInItsBodyColour) {
  CEffectThunder* bolt = StraightBolt();
  bolt->depthTest = false;
  const std::vector<uint32_t> pixels = DrawAlone(*bolt);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
  EXPECT_EQ(pixels[32 * kWidth + 48], 0xFFFFA0FFu);
  const float half = HalfWidthPixels(1.0f);
  // With at least 4 rows expected, the tolerance of 1.5 cannot let an empty column pass.
  ASSERT_GT(half, 2.0f);
  EXPECT_NEAR(LitRows(pixels, 48), 2.0f * half, 1.5f);
  const float reach = GetBillboardView().projectionScale * 6.0f / kDistance;
  // Column 48 is x = 0, and reach is 6 world units in pixels, so the left end lies at 48 - reach.
  // The samples sit two pixels on either side of it to stay clear of edge rounding.
  EXPECT_EQ(pixels[32 * kWidth + static_cast<int>(48.0f - reach + 2.0f)], 0xFFFFA0FFu);
  EXPECT_EQ(pixels[32 * kWidth + static_cast<int>(48.0f - reach - 2.0f)], kBlack) << "the band ends at A";
  EXPECT_EQ(Render(D3DRS_ZENABLE), 1u) << "the depth state is put back";
}

TEST_F(RibbonDevice, TaperedEndsCloseTheBandToAPoint) {
  CEffectThunder* bolt = StraightBolt();
  const float reach = GetBillboardView().projectionScale * 6.0f / kDistance;
  // The sample is just inside the left end, where tapering narrows the band the most.
  const int nearEnd = static_cast<int>(48.0f - reach + 1.5f);
  const int fullRows = LitRows(DrawAlone(*bolt), nearEnd);
  bolt->taper = true;
  const std::vector<uint32_t> tapered = DrawAlone(*bolt);
  EXPECT_LT(LitRows(tapered, nearEnd), fullRows);
  EXPECT_EQ(LitRows(tapered, 48), LitRows(DrawAlone(*bolt), 48));
}

TEST_F(RibbonDevice, NothingIsDrawnBehindTheCameraForAnEmptyRangeOrAZeroWidth) {
  // The camera stands at z = -20 and looks toward positive z, so z = -40 is 20 units behind it.
  CEffectThunder* behind = StraightBolt(-2.0f * kDistance);
  EXPECT_EQ(LitCount(DrawAlone(*behind)), 0u);
  CEffectThunder* bolt = StraightBolt();
  bolt->first = 3;
  bolt->last = 3;
  EXPECT_EQ(LitCount(DrawAlone(*bolt)), 0u) << "a single visible point";
  // Each field is restored before the next one is broken, so every empty picture has a single
  // cause.
  bolt->first = 0;
  bolt->last = 4;
  bolt->width = 0.0f;
  EXPECT_EQ(LitCount(DrawAlone(*bolt)), 0u);
  bolt->width = 1.0f;
  bolt->pointCount = 5;
  EXPECT_EQ(LitCount(DrawAlone(*bolt)), 0u) << "a count the path was not made for";
}

// The third of five points lies behind the camera, which leaves two points on each side, enough
// for one piece each. The samples are at x = -2.5 and 2.5, midway along those pieces, at heights 1
// and -1.
TEST_F(RibbonDevice, ThePiecesOnEitherSideOfAPointBehindTheCameraStillDraw) {
  auto* beam = new CEffectBeam(0xFF40FF40, false, 0.6f, 10.0, 0.0f);
  beam->texture = white_;
  white_->AddRef();
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(-3, 1, 0), D3DXVECTOR3(-2, 1, 0), D3DXVECTOR3(0, 0, -40),
                               D3DXVECTOR3(2, -1, 0), D3DXVECTOR3(3, -1, 0)})
    beam->AddPoint(p);
  const std::vector<uint32_t> pixels = DrawAlone(*beam);
  const float unit = GetBillboardView().projectionScale / kDistance;
  EXPECT_EQ(pixels[static_cast<int>(32 - unit) * kWidth + static_cast<int>(48 - 2.5f * unit)], 0xFF40FF40u);
  EXPECT_EQ(pixels[static_cast<int>(32 + unit) * kWidth + static_cast<int>(48 + 2.5f * unit)], 0xFF40FF40u);
  EXPECT_EQ(pixels[32 * kWidth + 48], kBlack) << "nothing joins the two pieces";
  delete beam;
}

// Width is half the band's height, so a new beam of width 1 covers 2 * half rows. At age 0.5 of a
// lifetime of 1.0 it covers half as many, and at 1.0 none. Both points are aged together to keep
// the band even.
TEST_F(RibbonDevice, ABeamThinsWithAgeAndPutsItsDepthStateBack) {
  auto* beam = new CEffectBeam(0xFF40FF40, false, 1.0f, 1.0, 0.0f);
  beam->texture = white_;
  white_->AddRef();
  beam->depthTest = false;
  beam->AddPoint({-6.0f, 0.0f, 0.0f});
  beam->AddPoint({6.0f, 0.0f, 0.0f});
  const std::vector<uint32_t> young = DrawAlone(*beam);
  EXPECT_EQ(young[32 * kWidth + 48], 0xFF40FF40u);
  EXPECT_EQ(Render(D3DRS_ZENABLE), 1u);
  beam->ages[0] = beam->ages[1] = 0.5;
  const std::vector<uint32_t> halfAged = DrawAlone(*beam);
  const float half = HalfWidthPixels(1.0f);
  EXPECT_NEAR(LitRows(young, 48), 2.0f * half, 1.5f);
  EXPECT_NEAR(LitRows(halfAged, 48), half, 1.5f);
  beam->ages[0] = beam->ages[1] = 1.0;
  EXPECT_EQ(LitCount(DrawAlone(*beam)), 0u);
  delete beam;
}

TEST_F(RibbonDevice, HeadsDrawAtTheNewestPointWithABrightenedInnerCopy) {
  auto* beam = new CEffectBeam(0xFF40FF40, true, 0.5f, 10.0, 0.0f);
  beam->texture = white_;
  white_->AddRef();
  beam->AddPoint({-6.0f, 0.0f, 0.0f});
  beam->AddPoint({6.0f, 0.0f, 0.0f});
  SBillboardDesc desc;
  desc.width = desc.height = 1.0f;
  desc.color = 0xFF4040FF;
  // The uv rectangle is opened to the whole texture.
  desc.uv[2] = desc.uv[3] = 1.0f;
  auto* head = new CBillboard(desc, 5, 10.0);
  head->texture = white_;
  white_->AddRef();
  beam->heads.push_back(head);
  const uint32_t colourOp = Stage(0, D3DTSS_COLOROP);
  const std::vector<uint32_t> pixels = DrawAlone(*beam);
  const float unit = GetBillboardView().projectionScale / kDistance;
  const int headX = static_cast<int>(std::lround(48.0f + 6.0f * unit));
  // Four times 0x40 is 256, which clamps to 255, so the blue head turns white in the middle. The
  // rim sample lies 0.9 units to the right, past the beam's end and outside the inner copy, and
  // keeps the head's plain colour.
  EXPECT_EQ(pixels[32 * kWidth + headX], 0xFFFFFFFFu) << "four times the colour, clamped";
  EXPECT_EQ(pixels[32 * kWidth + static_cast<int>(48.0f + 6.0f * unit + 0.9f * unit)], 0xFF4040FFu)
      << "the outer copy's rim";
  // The brightening must not leak into later draws or into the head: the colour operation is as
  // before and the width is still 1, while the position has moved to the newest point.
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), colourOp);
  EXPECT_EQ(head->width, 1.0f);
  EXPECT_EQ(head->position, D3DXVECTOR3(6.0f, 0.0f, 0.0f));
  delete beam;
}

}  // namespace
