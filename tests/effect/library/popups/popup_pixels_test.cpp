// Number pop-ups rendered by the data tool from the sample's digit sheet: one digit stands
// white on the position, and of two digits the ones digit lies on the right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/effect/library/effect_render_support.h"
#include "tests/support/temp_folder.h"

namespace {

class FxPopupPixels : public ::testing::Test {
 protected:
  // The tool reads param1 as a float and the pop-up reads its bits as the number, so the
  // number is given as the denormal float with those bits.
  platform::image::Image Render(const std::string& name, const std::string& numberBits, const std::string& time) {
    return effect_render::Render(folder_, "704", name + ".png", {"--time", time, "--param1", numberBits},
                                 effect_render::leak_check_t::off);
  }

  // Pixels of the rectangle that are near white (the first row of the sheet is white).
  // A picture the tool did not write (a missing or failed tool) counts as a failure, not as an
  // empty screen.
  static int WhitePixels(const platform::image::Image& image, int left, int top, int right, int bottom) {
    if (image.levels.empty() || image.info.width < static_cast<uint32_t>(right) ||
        image.info.height < static_cast<uint32_t>(bottom)) {
      ADD_FAILURE() << "no picture of " << right << " by " << bottom;
      return -1;
    }
    const platform::image::ImageLevel& level = image.Level(0, 0);
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
        count += level.bytes[at] > 200 && level.bytes[at + 1] > 200 && level.bytes[at + 2] > 200;
      }
    }
    return count;
  }

  test_support::TempFolder folder_;
};

TEST_F(FxPopupPixels, DigitStandsOnThePointAndTheOnesLieRight) {
  const std::string kEight = "1.1210387714598537e-44";     // bits 8
  const std::string kEighteen = "2.5223372357846707e-44";  // bits 18
  const std::string kOne = "1.401298464324817e-45";         // bits 1
  const platform::image::Image eight = Render("eight", kEight, "0.1");
  ASSERT_EQ(eight.info.width, 640u);
  ASSERT_EQ(eight.info.height, 360u);
  // The point projects near (320, 190); a lone digit is centred on it.
  const int left = WhitePixels(eight, 280, 150, 320, 230);
  const int right = WhitePixels(eight, 320, 150, 360, 230);
  EXPECT_GT(left + right, 100);
  EXPECT_NEAR(left, right, (left + right) / 4);
  EXPECT_EQ(WhitePixels(eight, 0, 0, 640, 140) + WhitePixels(eight, 0, 240, 640, 360), 0);

  // A lone 1 and a lone 8 fill their cells differently: each half of 18 is nearer the one it
  // should hold (pixel counts shift a little with the position on the screen).
  const platform::image::Image one = Render("one", kOne, "0.1");
  const int oneAlone = WhitePixels(one, 0, 0, 640, 360);
  const int eightAlone = left + right;
  ASSERT_GT(std::abs(oneAlone - eightAlone), 60);
  const platform::image::Image eighteen = Render("eighteen", kEighteen, "0.1");
  ASSERT_EQ(eighteen.info.height, 360u);
  const int tens = WhitePixels(eighteen, 240, 130, 320, 230);
  const int ones = WhitePixels(eighteen, 320, 130, 400, 230);
  EXPECT_LT(std::abs(tens - oneAlone), std::abs(tens - eightAlone)) << "the 1 on the left";
  EXPECT_LT(std::abs(ones - eightAlone), std::abs(ones - oneAlone)) << "the 8 on the right";

  const platform::image::Image gone = Render("gone", kEight, "0.8");
  EXPECT_EQ(WhitePixels(gone, 0, 0, 640, 360), 0) << "a digit lives 0.7 s";
}

}  // namespace
