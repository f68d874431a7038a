// Id 322 rendered by the data tool at 0.1 s: its yellow streaks lie along the hit angle on the
// screen, below the hit point for straight up (they fly upwards through it) and to its left for
// 90 degrees (they fly to the right).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/effect/library/effect_render_support.h"
#include "tests/support/temp_folder.h"

namespace {

class FxHitImpactPixels : public ::testing::Test {
 protected:
  platform::image::Image Render(const std::string& angle) {
    return effect_render::Render(folder_, "322", "322_" + angle + ".png",
                                 {"--time", "0.1", "--scale", "4", "--param1", angle}, effect_render::leak_check_t::off);
  }

  // Pixels of the rectangle where red and green stand well above blue (the streaks' yellow, not
  // the crackle's lilac or the grey background); A8R8G8B8 words, little-endian.
  static int YellowPixels(const platform::image::Image& image, int left, int top, int right, int bottom) {
    const platform::image::ImageLevel& level = image.Level(0, 0);
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
        const int blue = level.bytes[at];
        const int green = level.bytes[at + 1];
        const int red = level.bytes[at + 2];
        count += red + green - 2 * blue > 80;
      }
    }
    return count;
  }

  test_support::TempFolder folder_;
};

TEST_F(FxHitImpactPixels, StreaksLieAlongTheHitAngle) {
  // The hit point projects near (320, 200).
  const platform::image::Image up = Render("0");
  ASSERT_EQ(up.info.width, 640u);
  ASSERT_EQ(up.info.height, 360u);
  const platform::image::Image right = Render("90");
  ASSERT_EQ(right.info.height, 360u);
  const int upBelow = YellowPixels(up, 310, 210, 330, 340);
  const int upLeft = YellowPixels(up, 160, 190, 310, 210);
  const int rightBelow = YellowPixels(right, 310, 210, 330, 340);
  const int rightLeft = YellowPixels(right, 160, 190, 310, 210);
  EXPECT_GT(upBelow, 100);
  EXPECT_EQ(upLeft, 0);
  EXPECT_GT(rightLeft, 100);
  EXPECT_EQ(rightBelow, 0);
}

}  // namespace
