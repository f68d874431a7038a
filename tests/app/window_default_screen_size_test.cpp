#include "app/window/default_screen_size.h"

#include <gtest/gtest.h>

namespace {

void ExpectSize(ScreenSize size, uint32_t width, uint32_t height) {
  EXPECT_EQ(size.width, width);
  EXPECT_EQ(size.height, height);
}

}  // namespace

TEST(DefaultScreenSize, OrdinaryScreensUse1280x720) {
  ExpectSize(ChooseDefaultScreenSize(1920, 1080, {{1600, 900}, {1920, 1080}}), 1280, 720);
  ExpectSize(ChooseDefaultScreenSize(2559, 1600, {{2400, 1350}}), 1280, 720);
}

TEST(DefaultScreenSize, TheLargestWholeScaleThatFitsInsideTheScreenWins) {
  // The screen's own size never counts; 1920 x 1080 has a whole scale of 1.
  ExpectSize(ChooseDefaultScreenSize(3840, 2160, {{1920, 1080}, {3840, 2160}, {2560, 1440}}), 2560, 1440);
  ExpectSize(ChooseDefaultScreenSize(5120, 2880, {{2560, 1440}, {3840, 2160}, {5120, 2880}}), 3840, 2160);
  // Nothing with a whole scale of 2: the base size.
  ExpectSize(ChooseDefaultScreenSize(2560, 1440, {{1920, 1080}, {1600, 900}}), 1280, 720);
}

TEST(DefaultScreenSize, AmongEqualScalesTheBestFillWins) {
  // 2688 x 1440 shows 2560 x 1440 of content (fill 1.05); 2560 x 1440 is filled exactly.
  ExpectSize(ChooseDefaultScreenSize(5120, 2880, {{2688, 1440}, {2560, 1440}}), 2560, 1440);
}

TEST(DefaultScreenSize, EqualFillsGoToTheFirstInByteOrder) {
  // Both fill 1.05 at whole scale 2. By number 2688 comes first; in memory 3360 (0x0D20) starts
  // with the byte 0x20 and 2688 (0x0A80) with 0x80, so 3360 x 1800 comes first.
  ExpectSize(ChooseDefaultScreenSize(5120, 2880, {{2688, 1440}, {3360, 1800}}), 3360, 1800);
  ExpectSize(ChooseDefaultScreenSize(5120, 2880, {{3360, 1800}, {2688, 1440}}), 3360, 1800);
}

TEST(DefaultScreenSize, ScalesNearAHalfStepArePreferredBeforeTheToleranceWidens) {
  // 2880 x 1620 (scale 2.25) is a quarter from a half step; 2600 x 1462 (2.03) is close to 2.
  ExpectSize(ChooseDefaultScreenSize(3840, 2160, {{2880, 1620}, {2600, 1462}}), 2600, 1462);
  // Alone it is still taken once the tolerance reaches a quarter.
  ExpectSize(ChooseDefaultScreenSize(3840, 2160, {{2880, 1620}}), 2880, 1620);
}
