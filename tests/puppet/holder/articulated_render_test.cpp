// The sample lantern drawn by its holder in one headless frame per pass kind: its body (mix
// parts) in the main pass inside the bounds its placement measured, its additive flame in pass
// kind 5 (at the alternative placement when the puppet gives one), nothing of it elsewhere; a
// late figure draws its body in pass kind 5 unless the pass asks for it in the main pass; the
// figure is visible only while its holder draws it, and the device states come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "device/graphics/drawing/graphic_camera.h"
#include "model/articulated/articulated.h"
#include "puppet/holder/articulated_holder.h"
#include "puppet/render/render_param.h"
#include "puppet/render/render_pass.h"
#include "tests/puppet/holder/holder_scene.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using velkor::puppet::articulated_t;
using velkor::puppet::render_pass_t;

constexpr int kSize = 64;
constexpr std::uint32_t kBlack = 0xFF000000;

// Moved two units up when the puppet has an alternative placement.
struct given_params_t final : velkor::puppet::render_param_t {
  given_params_t(bool inverted, bool moved) : inverted(inverted), moved(moved) {}
  bool is_inverted() const override { return inverted; }
  bool has_alt_placement() const override { return moved; }
  void alt_placement(D3DXVECTOR3* position, D3DXVECTOR2* size) const override {
    position->y += 2.0f;
    (void)size;
  }
  bool inverted;
  bool moved;
};

// The lit pixels of a frame: how many, and the rectangle around them.
struct lit_area_t {
  int count = 0;
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;
  int bottom = INT_MIN;
};

class FigureRender : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(kSize, kSize, D3DFMT_D24S8));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_NO_FATAL_FAILURE(holder_test::use_front_camera(kSize));

    auto made = velkor::puppet::make_holder('A', "lantern", false, 0, 0, nullptr);
    holder_.reset(static_cast<articulated_t*>(made.release()));
    ASSERT_NE(holder_->figure(), nullptr);
    ASSERT_TRUE(holder_->play_at("STAND", 1.5));  // frame 30: the flame at three quarters
    place(0xFFFFFFFF);
  }
  void TearDown() override {
    holder_.reset();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The lantern stands 2 units below the origin, 64 of its pixels to 4 units (32 pixels).
  void place(std::uint32_t colour) {
    velkor::puppet::placement_t placement;
    placement.context = &camera_;
    placement.position = {0.0f, -2.0f, 0.0f};
    placement.size = {4.0f, 4.0f};
    placement.pivot = std::nanf("");
    placement.ground = std::nanf("");
    placement.colour = colour;
    holder_->place(placement);
  }

  template <class Draw>
  lit_area_t draw_frame(Draw draw) {
    holder_test::begin_holder_frame(device_);
    device_->SetRenderState(D3DRS_FOGENABLE, 1);
    draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    lit_area_t area;
    const std::vector<std::uint32_t> pixels = test_support::OpaqueBackBufferPixels(device_);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (pixels[static_cast<std::size_t>(y * kSize + x)] == kBlack) continue;
        ++area.count;
        area.left = std::min(area.left, x);
        area.top = std::min(area.top, y);
        area.right = std::max(area.right, x);
        area.bottom = std::max(area.bottom, y);
      }
    }
    return area;
  }

  lit_area_t draw_pass(std::int32_t kind, std::uint8_t late_body = 0, std::uint32_t alpha = 255,
                       const given_params_t& params = given_params_t(false, false)) {
    return draw_frame([&] { holder_->render(render_pass_t{&camera_, kind, 0, late_body}, alpha, params); });
  }

  test_support::TempFolder folder_;
  const velkor::graphic::raw_camera_t camera_{};
  std::unique_ptr<articulated_t> holder_;
};

}  // namespace

TEST_F(FigureRender, BodyInTheMainPassInsideItsBoundsAndTheFlameInPassFiveAboveIt) {
  const articulated::SFigureBounds bounds = holder_->screen_bounds();
  const lit_area_t body = draw_pass(1);
  ASSERT_GT(body.count, 0);
  EXPECT_GE(body.left, static_cast<int>(bounds.left) - 1);
  EXPECT_LE(body.right, static_cast<int>(bounds.right) + 1);
  EXPECT_GE(body.top, static_cast<int>(bounds.top) - 1);
  EXPECT_LE(body.bottom, static_cast<int>(bounds.bottom) + 1);
  EXPECT_FALSE(holder_->figure()->IsVisible());
  EXPECT_EQ(Render(D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(Render(D3DRS_STENCILENABLE), 0u);
  EXPECT_EQ(Render(D3DRS_ALPHAREF), 0u);

  const lit_area_t flame = draw_pass(5);
  ASSERT_GT(flame.count, 0);
  EXPECT_LT(flame.bottom, body.top + 4) << "the flame stands on the lantern";
  EXPECT_FALSE(holder_->figure()->IsVisible());

  EXPECT_EQ(draw_pass(3).count, 0) << "the lantern has no subtractive part";
  for (const std::int32_t kind : {0, 2, 4, 6}) EXPECT_EQ(draw_pass(kind).count, 0) << kind;
  EXPECT_EQ(draw_pass(1, 0, 0).count, 0);
}

TEST_F(FigureRender, FlameAtTheAlternativePlacementAndThePlacementComesBack) {
  const lit_area_t flame = draw_pass(5);
  const lit_area_t moved = draw_pass(5, 0, 255, given_params_t(false, true));
  ASSERT_GT(moved.count, 0);
  EXPECT_EQ(moved.left, flame.left);
  EXPECT_NEAR(moved.bottom, flame.bottom - 16, 1) << "two units up are 16 pixels";
  EXPECT_EQ(holder_->figure()->Placement().anchor[1], -2.0f);
  EXPECT_EQ(draw_pass(5).bottom, flame.bottom);
}

TEST_F(FigureRender, LateFigureDrawsItsBodyInPassFiveUnlessTheMainPassAsksForIt) {
  const lit_area_t body = draw_pass(1);
  const lit_area_t flame = draw_pass(5);
  holder_->set_drawn_late(true);
  EXPECT_EQ(draw_pass(1).count, 0);
  EXPECT_EQ(draw_pass(1, 1).count, body.count);
  const lit_area_t late = draw_pass(5);
  EXPECT_GT(late.count, flame.count);
  EXPECT_EQ(late.bottom, body.bottom);
}

TEST_F(FigureRender, InvertedBodyDrawsTheComplementAndAnUnseenPlacementMeasuresNothing) {
  const std::uint32_t plain = [&] {
    draw_pass(1);
    return test_support::BackBufferPixel(device_, 32, 44);
  }();
  ASSERT_NE(plain, kBlack);
  draw_pass(1, 0, 255, given_params_t(true, false));
  const std::uint32_t inverted = test_support::BackBufferPixel(device_, 32, 44);
  EXPECT_EQ(inverted & 0xFFFFFF, ~plain & 0xFFFFFF);

  place(0x00FFFFFF);
  const articulated::SFigureBounds hidden = holder_->screen_bounds();
  EXPECT_EQ(hidden.left, hidden.right) << "a hidden figure measures as its screen point";
  EXPECT_FALSE(holder_->figure()->IsVisible());
}
