// Id 102 and id 221 rendered by the data tool on its stage: the volt's bolts stand between the
// top of the picture and the strike point at mid-life and are gone after it, and the last curse
// covers the whole screen in black at 3.5 s.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

class FxThunderPixels : public ::testing::Test {
 protected:
  // The picture of `id` at `time` s; empty on failure (reported).
  platform::image::Image Render(const std::string& id, const std::string& time) {
    const std::string out = (folder_.path() / (id + ".png")).string();
    const auto run = test_support::RunDataTool({"effect", "render", id, out, "--time", time}, folder_.path(),
                                               folder_.path() / "home");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    platform::image::Image image;
    std::string error;
    EXPECT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
    return image;
  }

  // Red, green and blue summed; A8R8G8B8 words, little-endian.
  static int Brightness(const platform::image::Image& image, int x, int y) {
    const platform::image::ImageLevel& level = image.Level(0, 0);
    const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
    return level.bytes[at] + level.bytes[at + 1] + level.bytes[at + 2];
  }

  // Pixels of the band x 260..380, rows top..bottom, well above the background's brightness.
  static int BrightPixels(const platform::image::Image& image, int top, int bottom) {
    const int background = Brightness(image, 5, 5);
    int bright = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 260; x < 380; ++x) bright += Brightness(image, x, y) > background + 150;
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
    for (int x = 0; x < 640; ++x) lit += Brightness(dark, x, y) != 0;
  }
  EXPECT_EQ(lit, 0);
}

}  // namespace
