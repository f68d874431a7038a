// The log strip drawn on the device: the half-black rows, the band fading upwards above them and,
// while squeezed, the fade to the right; at HUD scale 1 and at 1.5 centred in a taller buffer.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "tests/interface/hud/log_fixture.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/interface/hud/hud_frame_draw.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"

namespace {

class LogStripPixels : public test_support::HeadlessDeviceTest, protected log_test::LogFixture {
 protected:
  // The HUD's 1280 x 720 scaled by `scale` and moved down by `top` pixels.
  void Draw(float scale, float top) {
    ASSERT_NO_FATAL_FAILURE(hud_test::DrawHudFrame(device_, *core_, scale, top, 0xFFFFFFFF));
  }
  // The green channel: 255 on the white ground, about 127 under the half-black band.
  int Green(int x, int y) { return static_cast<int>((test_support::BackBufferPixel(device_, x, y) >> 8) & 0xff); }

  static constexpr int kHalf = 127;
};

TEST_F(LogStripPixels, TheStripCoversTheFiveRowsAndFadesUpwardsAndNarrowsWhileSqueezed) {
  test_support::UseTemporaryHomeOnce();
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1280, 720));
  Line("line");
  Pass(0.25);
  ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f));
  EXPECT_NEAR(Green(1270, 605), kHalf, 2);
  EXPECT_NEAR(Green(1270, 719), kHalf, 2);
  EXPECT_NEAR(Green(1270, 588), 191, 8) << "half way up the fading band";
  EXPECT_EQ(Green(1270, 570), 255);

  auto squeeze = cockpit_->squeeze_log();
  ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f));
  EXPECT_NEAR(Green(1050, 700), kHalf, 2);
  EXPECT_EQ(Green(1100, 700), 255);
  EXPECT_GT(Green(1072, 700), kHalf + 20) << "fading to the right";
  EXPECT_LT(Green(1072, 700), 255 - 20);

  squeeze.reset();
  EXPECT_TRUE(Log()->narrow()) << "widens only when drawn next";
  ASSERT_NO_FATAL_FAILURE(Draw(1.0f, 0.0f));
  EXPECT_FALSE(Log()->narrow());
  EXPECT_NEAR(Green(1270, 700), kHalf, 2);
}

TEST_F(LogStripPixels, AtScaleOneAndAHalfTheStripFollowsTheCentredHud) {
  test_support::UseTemporaryHomeOnce();
  ASSERT_NO_FATAL_FAILURE(CreateDevice(1920, 1200));
  Line("line");
  Pass(0.25);
  ASSERT_NO_FATAL_FAILURE(Draw(1.5f, 60.0f));
  // The HUD spans y 60 to 1140; the rows 960 to 1140 and the band 924 to 960.
  EXPECT_NEAR(Green(1910, 962), kHalf, 2);
  EXPECT_NEAR(Green(1910, 1138), kHalf, 2);
  EXPECT_EQ(Green(1910, 1150), 255);
  EXPECT_EQ(Green(1910, 915), 255);
  EXPECT_GT(Green(1910, 942), kHalf + 20);
  EXPECT_LT(Green(1910, 942), 255 - 20);
}

}  // namespace
