// Id 322 rendered by the data tool at 0.1 s: its yellow streaks lie along the hit angle on the
// screen, below the hit point for straight up (they fly upwards through it) and to its left for
// 90 degrees (they fly to the right).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

class FxHitImpactPixels : public ::testing::Test {
 protected:
  platform::image::Image Render(const std::string& angle) {
    // The sanitizer's leak check at the tool's exit trips over a dynamic thread-local block that
    // the drivers this render loads leave behind (its tracer faults reading it); the tool's
    // leaks are checked by its own tests, so this run leaves the check out.
    test_support::SavedEnvironment environment;
    const char* given = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(given ? given : "") + ":detect_leaks=0").c_str(), 1);
    const std::string out = (folder_.path() / ("322_" + angle + ".png")).string();
    const auto run = test_support::RunDataTool(
        {"effect", "render", "322", out, "--time", "0.1", "--scale", "4", "--param1", angle}, folder_.path(),
        folder_.path() / "home");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    platform::image::Image image;
    std::string error;
    EXPECT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
    return image;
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
