// The target arrow: its ribbon built for a camera (counts, colours, head, pair order), the guard
// against spans that give no geometry, and its drawing in pass 7 only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "interface/hud/arrow.h"
#include "interface/motion/fit_parabola.h"
#include "scene3d/render_view.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

using velkor::Interface::arrow_camera_t;
using velkor::Interface::arrow_geometry_t;
using velkor::Interface::build_arrow_geometry;
using velkor::Interface::kArrowRed;

// The view is square, which fits the aspect ratio of 1 in the camera's projection. The device test
// uses the same size, so a projected point is directly a pixel of the back buffer.
constexpr int kViewSize = 128;

// A battle-like camera above and behind the origin, looking down at it.
arrow_camera_t Camera() {
  arrow_camera_t camera{{0, 0, kViewSize, kViewSize, 0.0f, 1.0f}, {}, 1.0f};
  const D3DXVECTOR3 eye(0.0f, 60.0f, -45.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view, projection;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, 1000.0f);
  // D3DX multiplies row vectors from the left, so the view has to come before the projection to
  // lead from world to clip space.
  D3DXMatrixMultiply(&camera.transform, &view, &projection);
  return camera;
}

// Drops the colour, so that points of the fill, the back and the outline can be compared by place
// alone.
D3DXVECTOR3 Position(const velkor::Interface::arrow_vertex_t& v) { return {v.x, v.y, v.z}; }

TEST(FitParabola, TheArrowsArcPassesThroughItsThreePoints) {
  const float length = 30.0f, rise = -4.0f, height = 6.0f;
  // The three points are (0, 0), (15, 4) and (30, -4): the middle lies 6 above the mean of the two
  // ends. Since the first x is 0, the curve is stored with a shift of 1, and at() still takes the
  // plain distance.
  const auto arc = velkor::Interface::fit_parabola<float>(0.0f, 0.0f, length / 2.0f, rise / 2.0f + height, length, rise);
  EXPECT_EQ(arc.s, 1.0f) << "shifted off the zero pivot";
  EXPECT_NEAR(arc.at(0.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(arc.at(length / 2.0f), rise / 2.0f + height, 1e-4f);
  EXPECT_NEAR(arc.at(length), rise, 1e-4f);
}

TEST(ArrowGeometry, ARibbonHasSixtyFourPointsThirtyQuadsAndAClosedOutlineInTwoTones) {
  const arrow_geometry_t arrow = build_arrow_geometry(kArrowRed, {-15.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}, 5.0f, Camera());
  ASSERT_EQ(arrow.fill.size(), 64u);
  ASSERT_EQ(arrow.back.size(), 64u);
  // 64 points are 32 pairs with 31 gaps between them. One gap stays open where the shaft meets the
  // head, which leaves 30 quads of two triangles, so 180 indices.
  EXPECT_EQ(arrow.indices.size(), 30u * 6u);
  // One more than the points, because the outline repeats its first point to close. It runs from
  // the last point of the back down to the first, which sits at place 32, and returns along the
  // other side.
  ASSERT_EQ(arrow.outline.size(), 65u);
  EXPECT_EQ(arrow.outline.front(), arrow.outline.back());
  EXPECT_EQ(arrow.outline.front(), Position(arrow.back[63])) << "the queue starts with the last front-pushed point";
  EXPECT_EQ(arrow.outline[32], Position(arrow.back[0])) << "the ribbon's start sits in the middle of the walk";
  // The fill and the back share their places and differ only in colour: half-transparent full red
  // against opaque dark red.
  for (std::size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(arrow.fill[i].colour, 0x7fff0000u);
    EXPECT_EQ(arrow.back[i].colour, 0xff7f0000u);
    EXPECT_EQ(Position(arrow.fill[i]), Position(arrow.back[i]));
  }
  const int k = arrow.head_step;
  ASSERT_GE(k, 1);
  ASSERT_LE(k, 29);
  // Six indices make a quad, and the first of them is the even point of its nearer pair. Pair k
  // ends the shaft and pair k + 1 starts the head at the same step, so no quad may start at 2k.
  for (std::size_t i = 0; i < arrow.indices.size(); i += 6)
    EXPECT_NE(arrow.indices[i], 2 * k) << "no quad joins the shaft's end to the head's base";
  EXPECT_EQ(*std::max_element(arrow.indices.begin(), arrow.indices.end()), 63);

  // The shaft's end is as wide as the ribbon; the head's base at the same step three times that.
  const auto width = [&](std::size_t pair) {
    const D3DXVECTOR3 d = Position(arrow.fill[2 * pair]) - Position(arrow.fill[2 * pair + 1]);
    return D3DXVec3Length(&d);
  };
  const std::size_t shaft_end = static_cast<std::size_t>(k);
  EXPECT_NEAR(width(shaft_end + 1) / width(shaft_end), 3.0f, 0.05f);
  // The ribbon opens from a narrow tail: its first pair is about a twentieth as wide as the end of
  // the shaft.
  EXPECT_NEAR(width(0) / width(shaft_end), 0.05f, 0.01f);
  // The middle of the first and last pairs are the start and end points.
  const D3DXVECTOR3 first = (Position(arrow.fill[0]) + Position(arrow.fill[1])) * 0.5f;
  const D3DXVECTOR3 last = (Position(arrow.fill[62]) + Position(arrow.fill[63])) * 0.5f;
  EXPECT_NEAR(first.x, -15.0f, 0.05f);
  EXPECT_NEAR(first.y, 0.0f, 0.05f);
  EXPECT_NEAR(last.x, 15.0f, 0.05f);
}

TEST(ArrowGeometry, TheHeadTakesTheLastStepOfALongArcAndAllButTheFirstOfAShortOne) {
  // A span of 1000 and one of 1 reach the two ends of the range that head_step can take, 29 and 1.
  // So both the shaft and the head keep at least one step, however long or short the arrow is.
  EXPECT_EQ(build_arrow_geometry(kArrowRed, {-500.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}, 5.0f, Camera()).head_step, 29);
  EXPECT_EQ(build_arrow_geometry(kArrowRed, {-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, 0.01f, Camera()).head_step, 1);
}

TEST(ArrowGeometry, PairsOfArrowsAlongZAreOrderedByWorldX) {
  struct Case {
    D3DXVECTOR3 first, second;
    bool along_z, forward, in_order;
  };
  // Along z, a forward arrow wants the smaller x first and a backward one the larger. For example,
  // x 1 then 2 is in order forward and out of order backward. In the two rows that do not run
  // along z, the pair counts as ordered whatever its x values are.
  const Case cases[] = {
      {{2, 0, 0}, {1, 0, 0}, true, true, false},  {{1, 0, 0}, {2, 0, 0}, true, true, true},
      {{1, 0, 0}, {2, 0, 0}, true, false, false}, {{2, 0, 0}, {1, 0, 0}, true, false, true},
      {{2, 0, 0}, {1, 0, 0}, false, true, true},  {{1, 0, 0}, {2, 0, 0}, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(velkor::Interface::arrow_pair_in_order(c.first, c.second, c.along_z, c.forward), c.in_order)
        << c.along_z << c.forward;

  // The same rule on a whole ribbon: changing the sign of z swaps the two ends and with them the
  // side that comes first. Equal x is accepted, so a pair whose points meet does not fail.
  for (const bool forward : {true, false}) {
    const float z = forward ? 20.0f : -20.0f;
    const arrow_geometry_t arrow = build_arrow_geometry(kArrowRed, {0.0f, 0.0f, -z}, {0.0f, 0.0f, z}, 4.0f, Camera());
    ASSERT_EQ(arrow.fill.size(), 64u);
    for (std::size_t i = 0; i < 64; i += 2) {
      if (forward) { EXPECT_LE(arrow.fill[i].x, arrow.fill[i + 1].x) << i; }
      else EXPECT_GE(arrow.fill[i].x, arrow.fill[i + 1].x) << i;
    }
  }
}

// Such input has to give empty lists rather than vertices that are not numbers. The four checks
// look at the indices, the fill and the outline in turn.
TEST(ArrowGeometry, ZeroLengthOrNotANumberSpansAndASingularCameraGiveNoRibbon) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const arrow_camera_t camera = Camera();
  EXPECT_TRUE(build_arrow_geometry(kArrowRed, {3.0f, 1.0f, 2.0f}, {3.0f, 1.0f, 2.0f}, 5.0f, camera).indices.empty());
  EXPECT_TRUE(build_arrow_geometry(kArrowRed, {nan, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 5.0f, camera).fill.empty());
  EXPECT_TRUE(build_arrow_geometry(kArrowRed, {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, nan, camera).outline.empty());
  arrow_camera_t flat = camera;
  // Scaling y by 0 flattens the transform, so it has no inverse and screen points cannot be led
  // back to the world.
  D3DXMatrixScaling(&flat.transform, 1.0f, 0.0f, 1.0f);
  EXPECT_TRUE(build_arrow_geometry(kArrowRed, {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 1.0f, flat).fill.empty());
}

class ArrowPixels : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kViewSize, kViewSize));
    // The current view is global, so it is kept here and put back in TearDown, which other tests
    // depend on.
    saved_ = velkor::render::current_view;
    const arrow_camera_t camera = Camera();
    velkor::render::current_view.viewport = camera.viewport;
    velkor::render::current_view.transform = camera.transform;
    // The scene's passes run with the camera on the device; the arrow sets only the world.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    // The camera's transform already contains the view, so it goes in as the projection while the
    // view stays the identity; the product is the same.
    device_->SetTransform(D3DTS_PROJECTION, &camera.transform);
  }
  void TearDown() override {
    velkor::render::current_view = saved_;
    HeadlessDeviceTest::TearDown();
  }
  void RenderPass(velkor::Interface::arrow_t& arrow, int pass) {
    // White has equal red and green, so an untouched pixel does not count as reddened.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 0.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    velkor::render::context_t context{&velkor::render::current_view.capture, pass, 0, false, false};
    arrow.render(context);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  // The screen pixel of the arc's top.
  std::pair<int, int> Top() {
    D3DXVECTOR3 out;
    const D3DXVECTOR3 top(0.0f, 5.0f, 0.0f);
    D3DXVec3Project(&out, &top, &velkor::render::current_view.viewport, nullptr, nullptr,
                    &velkor::render::current_view.transform);
    return {static_cast<int>(out.x), static_cast<int>(out.y)};
  }
  int Reddened() {
    int count = 0;
    for (const std::uint32_t pixel : test_support::OpaqueBackBufferPixels(device_)) {
      const std::uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF;
      // The margin of 40 keeps out white and grey pixels, where red and green are alike.
      // Half-transparent red over white leaves green near 128 and red at 255, far beyond it.
      if (red > green + 40) ++count;
    }
    return count;
  }
  velkor::render::view_t saved_;
};

TEST_F(ArrowPixels, OnlyPassSevenDrawsItThroughAClearedDepthAndPutsTheStatesBack) {
  velkor::Interface::arrow_t arrow(kArrowRed, {-15.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}, 5.0f);
  ASSERT_NE(arrow.line, nullptr);
  // The caller's states are set before any drawing and read back after pass 7, so a state that the
  // arrow changes for itself and does not restore is noticed.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  device_->SetFVF(D3DFVF_XYZRHW);
  // Drawn on the same device and with the same arrow as pass 7, so only the pass number can
  // explain why nothing appears.
  for (const int pass : {0, 2, 6, 8}) {
    RenderPass(arrow, pass);
    EXPECT_EQ(Reddened(), 0) << "pass " << pass;
  }
  // The depth buffer was cleared to 0 above: only the arrow's own clear lets it through.
  RenderPass(arrow, 7);
  EXPECT_GT(Reddened(), 100);
  const auto [x, y] = Top();
  // The count above shows that something red was drawn; this pixel shows that it follows the arc,
  // since it lies at the projected top.
  const std::uint32_t top = test_support::BackBufferPixel(device_, x, y);
  EXPECT_GT(top >> 16 & 0xFF, (top >> 8 & 0xFF) + 40) << std::hex << top << std::dec << " at " << x << "," << y;
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<std::uint32_t>(D3DCULL_NONE));
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<std::uint32_t>(D3DZB_FALSE));
  EXPECT_EQ(Render(D3DRS_LIGHTING), 1u);
  std::uint32_t fvf = 0;
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, static_cast<std::uint32_t>(D3DFVF_XYZRHW));
}

TEST_F(ArrowPixels, AZeroLengthArrowDrawsNothing) {
  velkor::Interface::arrow_t arrow(kArrowRed, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, 5.0f);
  // Pass 7 is the one in which an arrow does draw, so an empty picture comes from the zero length.
  // The arrow itself can still be constructed and rendered.
  RenderPass(arrow, 7);
  EXPECT_EQ(Reddened(), 0);
}

TEST_F(ArrowPixels, ADeviceResetReachesTheOutlineOnlyWhileTheArrowLives) {
  {
    velkor::Interface::arrow_t arrow(kArrowRed, {-15.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}, 5.0f);
    // Both reset calls run while the arrow exists, and the drawing afterwards shows that it is
    // still usable.
    RunD3DResetCallbacks(0, 0);
    RunD3DResetCallbacks(1, 1);
    RenderPass(arrow, 7);
    EXPECT_GT(Reddened(), 100);
  }
  // The arrow went out of scope above. If its outline were still registered, these calls would
  // reach a destroyed object, so getting through them is the whole check.
  RunD3DResetCallbacks(0, 0);
  RunD3DResetCallbacks(1, 1);
}

}  // namespace
