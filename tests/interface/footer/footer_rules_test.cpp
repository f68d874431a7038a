// The footer's hit-point rule and the gauge's running value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "interface/footer/footer_drawers.h"
#include "interface/footer/footer_hp_rule.h"

namespace {

using velkor::Interface::footer_hp_shown;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FooterHitPoints, GaugePercentAndNumberFollowTheRule) {
  struct Case {
    double max_hp;
    double hp;
    std::int32_t percent;
    std::int32_t number;
  };
  const Case cases[] = {
      {0.0, 5.0, 100, 1},       // a maximum below 1 counts as 1, and the hit points stop there
      {120.0, 0.5, 0, 0},       // below 1: empty gauge and 0
      {120.0, 37.0, 30, 37},    // 3700 / 120 = 30.8
      {10.0, 20.0, 100, 10},    // never more than the maximum
      {7.5, 7.9, 100, 7},       // the number stops at the maximum's integer part
      {kNaN, 3.0, 100, 1},      // no maximum counts as 1
      {10.0, kNaN, 0, 0},       // no hit points show none
      {1e300, 1e300, 100, 2147483647},
  };
  for (const Case& c : cases) {
    const auto shown = footer_hp_shown(c.max_hp, c.hp);
    EXPECT_EQ(shown.percent, c.percent) << c.max_hp << " " << c.hp;
    EXPECT_EQ(shown.number, c.number) << c.max_hp << " " << c.hp;
  }
}

TEST(FooterHitPoints, FrameAndGaugePicturesByKind) {
  using velkor::Interface::footer_frame_image;
  using velkor::Interface::footer_gauge_image;
  struct Case {
    std::int32_t kind;
    std::int32_t frame;
  };
  const Case cases[] = {{8, 1215}, {9, 1216}, {11, 1216}, {12, 1213}, {13, 1212}, {3, 1214}, {6, 1214}, {0, 1214}};
  for (const Case& c : cases) {
    EXPECT_EQ(footer_frame_image(c.kind, false), c.frame) << c.kind;
    EXPECT_EQ(footer_frame_image(c.kind, true), c.frame + 5) << c.kind;
    EXPECT_EQ(footer_gauge_image(c.kind, false), c.frame + 10) << c.kind;
    EXPECT_EQ(footer_gauge_image(c.kind, true), c.frame + 15) << c.kind;
  }
}

}  // namespace
