// Id 60 rendered by the data tool on its stage (the camera above and in front of the origin):
// at 0.3 s the blue fire stands above its point and nothing lies below its rings.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

struct rgb_t {
  int r, g, b;
};

class FxFirePixels : public ::testing::Test {
 protected:
  // The picture of id 60 at `time` s; empty on failure (reported).
  platform::image::Image Render(const std::string& time) {
    const std::string out = (folder_.path() / "fire.png").string();
    const auto run = test_support::RunDataTool({"effect", "render", "60", out, "--time", time, "--scale", "6"},
                                               folder_.path(), folder_.path() / "home");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    platform::image::Image image;
    std::string error;
    EXPECT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
    return image;
  }

  // A8R8G8B8 words, little-endian: blue first.
  static rgb_t At(const platform::image::Image& image, int x, int y) {
    const platform::image::ImageLevel& level = image.Level(0, 0);
    const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
    return {level.bytes[at + 2], level.bytes[at + 1], level.bytes[at]};
  }

  // Pixels of the column band x 200..440 between the rows that are clearly blue.
  static int BluePixels(const platform::image::Image& image, int top, int bottom) {
    int blue = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 200; x < 440; ++x) {
        const rgb_t c = At(image, x, y);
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
  const rgb_t below = At(burning, 320, 330);
  const rgb_t background = At(start, 320, 330);
  EXPECT_EQ(below.r, background.r);
  EXPECT_EQ(below.b, background.b);
}

}  // namespace
