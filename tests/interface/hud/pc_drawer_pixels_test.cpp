// The player's block drawn on the device: its frame in the top-left corner, the bar filled to the
// HP in green over its black backing box; at HUD scale 1 and at 1.5 centred in a taller buffer.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/image_cache.h"
#include "interface/hud/pc_drawer.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/headless_device.h"

namespace {

constexpr std::uint32_t kFrame = 0xFF4060A0u;
constexpr std::uint32_t kGreen = 0xFF36C100u;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

class PcDrawerPixels : public test_support::HeadlessDeviceTest, protected drawer_test::DrawerFixture {
 protected:
  void SetUp() override {
    ClearImageCache();
    SetImageCacheEnabled(false);
    saved_mip_levels_ = g_TextureMipLevels;
    g_TextureMipLevels = 1;
  }
  void TearDown() override {
    // The widgets' textures go before the device does.
    block_.reset();
    cockpit_.reset();
    core_.reset();
    ClearImageCache();
    SetImageCacheEnabled(true);
    g_TextureMipLevels = saved_mip_levels_;
    HeadlessDeviceTest::TearDown();
  }
  // The HUD's 1280 x 720 scaled by `scale` and moved down by `top` pixels, over white.
  void Draw(float scale, float top) {
    auto matrix = std::make_shared<D3DXMATRIXA16>();
    D3DXMatrixScaling(matrix.get(), scale, scale, 1.0f);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 0.0f, top, 0.0f);
    D3DXMatrixMultiply(matrix.get(), matrix.get(), &move);
    velkor::draw::bone_t root(matrix, 1, 1, -1, 1, true, 1.0);
    core_->draws->prepare_all(root);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      const velkor::graphic::screen_state_guard_t screen;
      root.apply_guards();
      core_->draws->draw_sorted(root);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  std::uint32_t Pixel(int x, int y) { return test_support::BackBufferPixel(device_, x, y); }

  // The frame covers the block's 260 x 40 pixels; at HP 50 of 100 the bar (136, 23)-(252, 27)
  // is green up to x 194.
  void MakeBlock() {
    Picture(1100, "hp_frame", 260, 40, kFrame);
    block_ = velkor::pre_shared::make<velkor::Interface::pc_drawer_t>(*core_, 1, 3, true, 50.0, 100.0);
  }

  std::shared_ptr<velkor::Interface::pc_drawer_t> block_;
  std::uint32_t saved_mip_levels_ = 1;
};

TEST_F(PcDrawerPixels, TheBlockStandsInTheTopLeftCornerWithItsBarFilledToTheHp) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  ASSERT_NO_FATAL_FAILURE(MakeBlock());
  ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f));
  EXPECT_EQ(Pixel(5, 5), kWhite) << "the block starts 10 pixels down";
  EXPECT_EQ(Pixel(5, 15), kFrame);
  EXPECT_EQ(Pixel(255, 48), kFrame);
  EXPECT_EQ(Pixel(265, 30), kWhite);
  EXPECT_EQ(Pixel(140, 35), kGreen) << "the bar's filled half";
  EXPECT_EQ(Pixel(192, 36), kGreen);
  EXPECT_EQ(Pixel(200, 35), kBlack) << "the backing box beyond the HP";
  EXPECT_EQ(Pixel(140, 32), kBlack) << "one pixel of backing above the bar";
  EXPECT_EQ(Pixel(140, 37), kBlack) << "and below it";
  EXPECT_EQ(Pixel(140, 31), kFrame);
  EXPECT_EQ(Pixel(135, 35), kBlack) << "and left of it";
  EXPECT_EQ(Pixel(252, 35), kBlack) << "and right of it";
  EXPECT_EQ(Pixel(134, 35), kFrame);
}

TEST_F(PcDrawerPixels, AtScaleOneAndAHalfTheBlockFollowsTheCentredHud) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1920, 1200));
  ASSERT_NO_FATAL_FAILURE(MakeBlock());
  ASSERT_NO_FATAL_FAILURE(Draw(1.5f, 60.0f));
  // The block spans x 0 to 390 and y 75 to 135; the bar y 109.5 to 115.5, green to x 291.
  EXPECT_EQ(Pixel(5, 70), kWhite);
  EXPECT_EQ(Pixel(5, 80), kFrame);
  EXPECT_EQ(Pixel(385, 130), kFrame);
  EXPECT_EQ(Pixel(395, 100), kWhite);
  EXPECT_EQ(Pixel(220, 112), kGreen);
  EXPECT_EQ(Pixel(300, 112), kBlack);
  EXPECT_EQ(Pixel(220, 100), kFrame);
}

}  // namespace
