// Id 60 rendered by the data tool on its stage (the camera above and in front of the origin):
// at 0.3 s the blue fire stands above its point and nothing lies below its rings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/effect/library/effect_render_support.h"
#include "tests/support/temp_folder.h"

namespace {

using effect_render::rgb_t;

class FxFirePixels : public ::testing::Test {
 protected:
  // The picture of id 60 at `time` s; empty on failure (reported). The tool's exit leak check is
  // left out: on a fresh machine the sanitizer's tracer faulted on a driver's thread-local block
  // at the end of this render.
  platform::image::Image Render(const std::string& time) {
    return effect_render::Render(folder_, "60", "fire.png", {"--time", time, "--scale", "6"},
                                 effect_render::leak_check_t::off);
  }


  // Pixels of the column band x 200..440 between the rows that are clearly blue.
  static int BluePixels(const platform::image::Image& image, int top, int bottom) {
    int blue = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 200; x < 440; ++x) {
        const rgb_t c = effect_render::PixelAt(image, x, y);
        blue += c.b > c.r + 40 && c.b > c.g + 40;
      }
    }
    return blue;
  }

  test_support::TempFolder folder_;
};

TEST_F(FxFirePixels, BlueFireStandsAboveItsPointAtThreeTenths) {
  const platform::image::Image burning = Render("0.3");
  ASSERT_EQ(burning.info.width, 640u);
  ASSERT_EQ(burning.info.height, 360u);
  const platform::image::Image start = Render("0");
  ASSERT_EQ(start.info.height, 360u);
  // The point projects near (320, 215): above it the fire, blue at its edges; nothing yet at 0.
  EXPECT_GT(BluePixels(burning, 40, 215), 2000);
  EXPECT_EQ(BluePixels(start, 40, 215), 0);
  const rgb_t below = effect_render::PixelAt(burning, 320, 330);
  const rgb_t background = effect_render::PixelAt(start, 320, 330);
  EXPECT_EQ(below.r, background.r);
  EXPECT_EQ(below.b, background.b);
}

}  // namespace
