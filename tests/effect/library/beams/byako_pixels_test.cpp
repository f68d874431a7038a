// Id 400 rendered by the data tool on its stage: two seconds into a three-second flight from
// (-6, 1, 0) to (6, 1, 0) the head glows on the line two units right of the middle, nothing shows
// far above it, and the start of the line is dark again (its trail points have aged out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/effect/library/effect_render_support.h"
#include "tests/support/temp_folder.h"

namespace {


TEST(FxByakoPixels, HeadLightsTheLineAndTheAgedTrailIsGone) {
  test_support::TempFolder folder;
  const platform::image::Image image =
      effect_render::Render(folder, "400", "byako.png",
                            {"--time", "2.0", "--position", "-6,1,0", "--target", "6,1,0", "--param1", "3.0", "--variant", "7"});
  ASSERT_EQ(image.info.width, 640u);
  ASSERT_EQ(image.info.height, 360u);
  const int background = effect_render::Brightness(image, 5, 5);
  // The head, at (2, 1, 0), projects near (360, 190); a point near the line's start near (215, 190).
  EXPECT_GT(effect_render::Brightness(image, 360, 190), background + 300);
  EXPECT_LT(effect_render::Brightness(image, 360, 20), background + 30);
  EXPECT_LT(effect_render::Brightness(image, 215, 190), background + 30);
}

}  // namespace
