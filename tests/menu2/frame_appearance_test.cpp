// The standard frame: insets and quads from 32 x 32 images with zero metrics, and the frame drawn
// and read back.
#include <gtest/gtest.h>

#include "menu2/frame_appearance.h"
#include "tests/menu2/menu2_fixture.h"

namespace menu2 {
namespace {

class FrameAppearanceTest : public menu2_test::MenuDrawTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuDrawTest::SetUp());
    WriteFrameImages(32);
  }
};

TEST_F(FrameAppearanceTest, ThirtyTwoPixelImagesGiveSixteenPixelCornersAndTruncatedBackground) {
  const float size[2] = {64, 48};
  CStandardFrameAppearance frame(size);
  ASSERT_TRUE(frame.corners.texture);
  const std::array<float, 4> insets = frame.GetInsets();
  EXPECT_EQ(insets, (std::array<float, 4>{15, 15, 16, 16}));
  SAppearanceParam p = MakeParam(0, 0);
  const SRectF back = frame.GetBackgroundRect(p);
  EXPECT_EQ(back.left, -15);
  EXPECT_EQ(back.top, -15);
  EXPECT_EQ(back.right, 80);
  EXPECT_EQ(back.bottom, 64);

  frame.Layout();
  ASSERT_EQ(frame.background.count, 1);
  EXPECT_EQ(frame.background.positions[0].x, -14.5f);
  EXPECT_EQ(frame.background.positions[0].y, -14.5f);
  EXPECT_EQ(frame.background.positions[2].x, 64 + 16.5f);
  EXPECT_EQ(frame.background.positions[2].y, 48 + 16.5f);
  // The background tiles: (64 + 31) / 32 repeats across.
  EXPECT_FLOAT_EQ(frame.background.vertices[2].u, 95.0f / 32.0f);
  ASSERT_EQ(frame.corners.count, 4);
  // Top-left corner: 16 x 16 pixels sampling the image's top-left quarter.
  EXPECT_EQ(frame.corners.positions[0].x, -15.5f);
  EXPECT_EQ(frame.corners.positions[2].x, 0.5f);
  EXPECT_EQ(frame.corners.vertices[2].u, 0.5f);
  // Bottom-right corner from (W, H), sampling the other quarter.
  EXPECT_EQ(frame.corners.positions[12].x, 63.5f);
  EXPECT_EQ(frame.corners.positions[14].y, 63.5f);
  EXPECT_EQ(frame.corners.vertices[12].u, 0.5f);
  EXPECT_EQ(frame.corners.vertices[14].v, 1.0f);
  // Side edges start a pixel below the origin row.
  EXPECT_EQ(frame.side_edges.positions[0].y, 0.5f);
  EXPECT_EQ(frame.top_bottom_edges.positions[0].x, 0.5f);
}

TEST_F(FrameAppearanceTest, ZeroWidthKeepsBackgroundSidesAndCornersButNoTopAndBottom) {
  const float size[2] = {0, 20};
  CStandardFrameAppearance frame(size);
  frame.Layout();
  EXPECT_EQ(frame.top_bottom_edges.count, 0);
  EXPECT_EQ(frame.background.count, 1);
  EXPECT_EQ(frame.side_edges.count, 2);
  EXPECT_EQ(frame.corners.count, 4);
}

TEST_F(FrameAppearanceTest, DrawnFrameShowsEachPartWhereItBelongs) {
  const float size[2] = {64, 64};
  CStandardFrameAppearance frame(size);
  SAppearanceParam p = MakeParam(100, 40);
  const std::vector<uint32_t> pixels = Frame([&] { frame.Render(p); });
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(Pixel(pixels, 90, 30), 0x0000FFu);   // corner
  EXPECT_EQ(Pixel(pixels, 90, 70), 0xFF0000u);   // left edge
  EXPECT_EQ(Pixel(pixels, 170, 70), 0xFF0000u);  // right edge
  EXPECT_EQ(Pixel(pixels, 130, 30), 0x00FF00u);  // top edge
  EXPECT_EQ(Pixel(pixels, 130, 110), 0x00FF00u); // bottom edge
  EXPECT_EQ(Pixel(pixels, 130, 70), 0x202020u);  // background
  EXPECT_EQ(Pixel(pixels, 84, 70), 0u);          // outside the background
  EXPECT_EQ(Pixel(pixels, 181, 70), 0u);
}

TEST_F(FrameAppearanceTest, FrameAlphaMultipliesTheParameterAlpha) {
  const float size[2] = {64, 64};
  CStandardFrameAppearance frame(size);
  frame.SetAlpha(0.5f);
  EXPECT_EQ(frame.dirty, 1);
  SAppearanceParam p = MakeParam(10, 10, 0.5f);
  Frame([&] { frame.Render(p); });
  EXPECT_EQ(frame.background.vertices[0].colour, 0x40FFFFFFu);
  EXPECT_EQ(frame.corners.vertices[3].colour, 0x40FFFFFFu);
}

}  // namespace
}  // namespace menu2
