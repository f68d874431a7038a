// The player's block drawn on the device: its frame in the top-left corner, the bar filled to the
// HP in green over its black backing box; at HUD scale 1 and at 1.5 centred in a taller buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "interface/hud/pc_drawer.h"
#include "tests/interface/hud/drawer_pixels_fixture.h"

namespace {

using drawer_test::kWhite;
constexpr std::uint32_t kFrame = 0xFF4060A0u;
constexpr std::uint32_t kGreen = 0xFF36C100u;
constexpr std::uint32_t kBlack = 0xFF000000u;

class PcDrawerPixels : public drawer_test::DrawerPixels {
 protected:
  void ReleaseDrawers() override { block_.reset(); }

  // The frame covers the block's 260 x 40 pixels; at HP 50 of 100 the bar (136, 23)-(252, 27)
  // is green up to x 194.
  void MakeBlock() {
    Picture(1100, "hp_frame", 260, 40, kFrame);
    block_ = velkor::pre_shared::make<velkor::Interface::pc_drawer_t>(*core_, 1, 3, true, 50.0, 100.0);
  }

  std::shared_ptr<velkor::Interface::pc_drawer_t> block_;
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
