// Id 102 and id 221 rendered by the data tool on its stage: the volt's bolts stand between the
// top of the picture and the strike point at mid-life and are gone after it, and the last curse
// covers the whole screen in black at 3.5 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/effect/library/effect_render_support.h"
#include "tests/support/temp_folder.h"

namespace {

class FxThunderPixels : public ::testing::Test {
 protected:
  // The picture of `id` at `time` s; empty on failure (reported).
  platform::image::Image Render(const std::string& id, const std::string& time) {
    return effect_render::Render(folder_, id, id + ".png", {"--time", time});
  }


  // Pixels of the band x 260..380, rows top..bottom, well above the background's brightness.
  static int BrightPixels(const platform::image::Image& image, int top, int bottom) {
    const int background = effect_render::Brightness(image, 5, 5);
    int bright = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 260; x < 380; ++x) bright += effect_render::Brightness(image, x, y) > background + 150;
    }
    return bright;
  }

  test_support::TempFolder folder_;
};

TEST_F(FxThunderPixels, VoltBoltsStandAboveTheStrikePointAtMidLife) {
  const platform::image::Image striking = Render("102", "0.5");
  ASSERT_EQ(striking.info.width, 640u);
  ASSERT_EQ(striking.info.height, 360u);
  const platform::image::Image over = Render("102", "1.5");
  ASSERT_EQ(over.info.height, 360u);
  // The strike point projects near (320, 190); its ring flash reaches up to about row 85.
  EXPECT_GT(BrightPixels(striking, 0, 80), 100);
  EXPECT_EQ(BrightPixels(over, 0, 80), 0);
}

TEST_F(FxThunderPixels, LastCurseIsBlackOverTheWholeScreenAtThreeAndAHalf) {
  const platform::image::Image dark = Render("221", "3.5");
  ASSERT_EQ(dark.info.width, 640u);
  ASSERT_EQ(dark.info.height, 360u);
  int lit = 0;
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 640; ++x) lit += effect_render::Brightness(dark, x, y) != 0;
  }
  EXPECT_EQ(lit, 0);
}

}  // namespace
