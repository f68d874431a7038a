// Trap markers rendered by the data tool on its stage (the camera above and in front of the
// origin): the snare's marker lies red round its point, and the marker without RGB, drawn white
// on the subtracting layer, darkens the floor without tinting it; a set trap's shadow disc, also
// on that layer, darkens its ring and not the square around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/effect/library/effect_render_support.h"
#include "tests/support/temp_folder.h"

namespace {

using effect_render::rgb_t;

class FxTrapMarkerPixels : public ::testing::Test {
 protected:
  platform::image::Image Render(const std::string& id, const std::string& time) {
    return effect_render::Render(folder_, id, id + ".png", {"--time", time, "--scale", "3"});
  }


  // Pixels round the marker's point (near (320, 215)) for which `test` holds of the marker's
  // colour against the empty stage's.
  template <class Test>
  static int Count(const platform::image::Image& marked, const platform::image::Image& empty, Test test) {
    int count = 0;
    for (int y = 150; y < 280; ++y) {
      for (int x = 200; x < 440; ++x) count += test(effect_render::PixelAt(marked, x, y), effect_render::PixelAt(empty, x, y)) ? 1 : 0;
    }
    return count;
  }

  test_support::TempFolder folder_;
};

TEST_F(FxTrapMarkerPixels, SnareMarkerTintsItsCellRedAndTheColourlessMarkerDarkensIt) {
  const platform::image::Image empty = Render("469", "0");
  const platform::image::Image red = Render("469", "1.0");
  const platform::image::Image dark = Render("472", "1.0");
  ASSERT_EQ(red.info.width, 640u);
  ASSERT_EQ(dark.info.width, 640u);
  const int reddened = Count(red, empty, [](rgb_t m, rgb_t e) { return m.r > e.r + 20 && m.r > m.b + 20; });
  EXPECT_GT(reddened, 200);
  const int darkened = Count(dark, empty, [](rgb_t m, rgb_t e) {
    return m.r + 20 < e.r && m.g + 20 < e.g && m.b + 20 < e.b;
  });
  EXPECT_GT(darkened, 200);
  const int tinted = Count(dark, empty, [](rgb_t m, rgb_t e) { return m.r > e.r + 10 || m.g > e.g + 10 || m.b > e.b + 10; });
  EXPECT_EQ(tinted, 0);
}

TEST_F(FxTrapMarkerPixels, SetTrapShadowDarkensItsRingNotItsSquare) {
  const platform::image::Image empty = Render("278", "0");
  const platform::image::Image trap = Render("278", "1.0");
  ASSERT_EQ(trap.info.width, 640u);
  const int blackened =
      Count(trap, empty, [](rgb_t m, rgb_t e) { return m.r * 3 < e.r && m.g * 3 < e.g && m.b * 3 < e.b; });
  EXPECT_LT(blackened, 100) << "the disc's transparent corners blacken the floor";
  const int shown = Count(trap, empty, [](rgb_t m, rgb_t e) { return m.r != e.r || m.g != e.g || m.b != e.b; });
  EXPECT_GT(shown, 200);
}

}  // namespace
