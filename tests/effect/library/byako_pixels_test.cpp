// Id 400 rendered by the data tool on its stage: two seconds into a three-second flight from
// (-6, 1, 0) to (6, 1, 0) the head glows on the line two units right of the middle, nothing shows
// far above it, and the start of the line is dark again (its trail points have aged out).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

int Brightness(const platform::image::Image& image, int x, int y) {
  const platform::image::ImageLevel& level = image.Level(0, 0);
  const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
  return level.bytes[at] + level.bytes[at + 1] + level.bytes[at + 2];
}

TEST(FxByakoPixels, HeadLightsTheLineAndTheAgedTrailIsGone) {
  test_support::TempFolder folder;
  const std::string out = (folder.path() / "byako.png").string();
  const auto run = test_support::RunDataTool({"effect", "render", "400", out, "--time", "2.0", "--position", "-6,1,0",
                                              "--target", "6,1,0", "--param1", "3.0", "--variant", "7"},
                                             folder.path(), folder.path() / "home");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::ifstream file(out, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  platform::image::Image image;
  std::string error;
  ASSERT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
  ASSERT_EQ(image.info.width, 640u);
  ASSERT_EQ(image.info.height, 360u);
  const int background = Brightness(image, 5, 5);
  // The head, at (2, 1, 0), projects near (360, 190); a point near the line's start near (215, 190).
  EXPECT_GT(Brightness(image, 360, 190), background + 300);
  EXPECT_LT(Brightness(image, 360, 20), background + 30);
  EXPECT_LT(Brightness(image, 215, 190), background + 30);
}

}  // namespace
