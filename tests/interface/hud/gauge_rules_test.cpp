// The arithmetic of the player's gauge commands.
#include "interface/hud/gauge_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace velkor::Interface;

// The two clamps treat a negative maximum differently. MP raises it to 0 first, so 3 of -2 shows 0
// of 0. TP lets the maximum win over the floor of 0, so -7 of -9 is lifted to 0 and then cut to
// -9.
TEST(GaugeRules, MpAndTpClampToTheirMaximum) {
  const struct {
    std::int32_t value, maximum, shown, shown_maximum;
  } mp_cases[] = {{7, 5, 5, 5}, {3, -2, 0, 0}, {-4, 6, 0, 6}, {4, 6, 4, 6}, {0, 0, 0, 0}};
  for (const auto& c : mp_cases) {
    const shown_gauge_t shown = clamp_mp(c.value, c.maximum);
    EXPECT_EQ(shown.value, c.shown) << c.value << "/" << c.maximum;
    EXPECT_EQ(shown.maximum, c.shown_maximum) << c.value << "/" << c.maximum;
  }
  const struct {
    std::int32_t tp, maximum, shown;
  } tp_cases[] = {{120, 100, 100}, {5, -3, -3}, {-7, 100, 0}, {-7, -9, -9}, {40, 100, 40}};
  for (const auto& c : tp_cases) EXPECT_EQ(clamp_tp(c.tp, c.maximum), c.shown) << c.tp << "/" << c.maximum;
}

// Each step moves 11 to the right and y alternates between 9 and 21, so pip 4 stands at 109 + 4 *
// 11 = 153 on the upper row.
TEST(GaugeRules, PipsStandInPairs) {
  const struct {
    std::int32_t pip;
    float x, y;
  } cases[] = {{0, 109.0f, 9.0f}, {1, 120.0f, 21.0f}, {4, 153.0f, 9.0f}, {5, 164.0f, 21.0f}};
  for (const auto& c : cases) {
    const pip_position_t at = mp_pip_position(c.pip);
    EXPECT_EQ(at.x, c.x) << c.pip;
    EXPECT_EQ(at.y, c.y) << c.pip;
  }
}

// Reaching the threshold already counts as hungry: 20 at 0.2 is true and 21 is false.
TEST(GaugeRules, HungerComparesTruncatedPercentages) {
  const struct {
    std::int32_t tp;
    float threshold;
    bool hungry;
  } cases[] = {
      {20, 0.2f, true}, {21, 0.2f, false},
      // tp 29 counts as 28 and tp 57 as 56.
      {29, 0.28f, true}, {30, 0.28f, false}, {57, 0.56f, true}, {58, 0.56f, false},
      {0, 0.0f, true}, {1, 0.0f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_hungry(c.tp, c.threshold), c.hungry) << c.tp << " at " << c.threshold;
}

// Bits 20 to 23 are added to 1015 as a number from 0 to 15: 0x00300000 gives 3, hence 1018. The
// last case is negative as a signed value, so the bits above 23 must be masked off to reach 1030.
TEST(GaugeRules, AKindMarkAddsTheKindBitsToItsImage) {
  EXPECT_EQ(kind_mark_image(0), 1015);
  EXPECT_EQ(kind_mark_image(0x00300000), 1018);
  EXPECT_EQ(kind_mark_image(static_cast<std::int32_t>(0xFAF0FFFFu)), 1030) << "only bits 20 to 23 count";
}

}  // namespace
