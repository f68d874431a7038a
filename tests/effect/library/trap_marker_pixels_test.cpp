// Trap markers rendered by the data tool on its stage (the camera above and in front of the
// origin): the snare's marker lies red round its point, and the marker without RGB, drawn white
// on the subtracting layer, darkens the floor without tinting it.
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

class FxTrapMarkerPixels : public ::testing::Test {
 protected:
  platform::image::Image Render(const std::string& id, const std::string& time) {
    const std::string out = (folder_.path() / (id + ".png")).string();
    const auto run = test_support::RunDataTool({"effect", "render", id, out, "--time", time, "--scale", "3"},
                                               folder_.path(), folder_.path() / "home");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    platform::image::Image image;
    std::string error;
    EXPECT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
    return image;
  }

  static rgb_t At(const platform::image::Image& image, int x, int y) {
    const platform::image::ImageLevel& level = image.Level(0, 0);
    const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
    return {level.bytes[at + 2], level.bytes[at + 1], level.bytes[at]};
  }

  // Pixels round the marker's point (near (320, 215)) for which `test` holds of the marker's
  // colour against the empty stage's.
  template <class Test>
  static int Count(const platform::image::Image& marked, const platform::image::Image& empty, Test test) {
    int count = 0;
    for (int y = 150; y < 280; ++y) {
      for (int x = 200; x < 440; ++x) count += test(At(marked, x, y), At(empty, x, y)) ? 1 : 0;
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

}  // namespace
