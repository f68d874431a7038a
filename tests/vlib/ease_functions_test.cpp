/*
 * Compares each easing function with tabulated single-precision results, then replays the global
 * random engine to predict what the flicker easing returns. The table test depends only on its
 * inputs. The flicker test changes process-wide engine state, so it copies that state first and
 * puts it back last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vlib/math/ease_functions.h"
#include "vlib/random/random_engine.h"

namespace {

struct EaseCase {
  const char* name;
  EaseFn ease;
  double t;
  float expected;
};

// The sine arcs end a hair off zero because pi is the single-precision value widened: a double pi
// would give 1.2e-16 and the absolute ones would differ in sign.
TEST(EaseFunctionsTest, EachEasingGivesItsValueWithSinglePrecisionPi) {
  // The root inputs are powers of two whose roots are exactly one half: 1/256 is 2^-8, so its
  // eighth root is 0.5, and 1/65536 is 2^-16 for the sixteenth.
  const EaseCase cases[] = {
      {"linear", EaseLinear, 0.25, 0.25f},
      {"sine quarter at 1", EaseSineQuarter, 1.0, 1.0f},
      {"sine quarter at 0.5", EaseSineQuarter, 0.5, 0.7071067690849304f},
      {"sine arc at 1", EaseSineArc, 1.0, -8.742277657347586e-08f},
      {"sine arc at 0.5", EaseSineArc, 0.5, 1.0f},
      {"sine arc abs at 1", EaseSineArcAbs, 1.0, 8.742277657347586e-08f},
      {"sine arc 2 at 0.5", EaseSineArc2, 0.5, 8.742277657347586e-08f},
      {"sine arc 2 at 0.25", EaseSineArc2, 0.25, 1.0f},
      {"sine arc 4 at 0.25", EaseSineArc4, 0.25, 8.742277657347586e-08f},
      {"sqrt", EaseSqrt, 0.25, 0.5f},
      {"root 4", EaseRoot4, 0.0625, 0.5f},
      {"root 8", EaseRoot8, 1.0 / 256.0, 0.5f},
      {"root 16", EaseRoot16, 1.0 / 65536.0, 0.5f},
      {"square", EaseSquare, 0.5, 0.25f},
      {"cube", EaseCube, 0.5, 0.125f},
  };
  for (const EaseCase& c : cases) EXPECT_FLOAT_EQ(c.ease(c.t), c.expected) << c.name;
  EXPECT_TRUE(std::isnan(EaseSqrt(-1.0)));
  EXPECT_TRUE(std::isnan(EaseRoot16(-0.5)));
}

TEST(EaseFunctionsTest, FlickerStepsTheGlobalEngineOnceAndDropsOnOddDraws) {
  const velkor::Xorshift::xorshift128_t saved = velkor::global_random_engine();
  const velkor::random_seed128_t seed = {1u, 2u, 3u, 4u};
  velkor::seed_global_random_engine(seed);
  std::vector<uint32_t> draws;
  for (int i = 0; i < 16; ++i) draws.push_back(velkor::random_u32());
  // Seeding again replays the recorded sequence. Each flicker call must therefore use exactly one
  // draw, or every later comparison would be out of step.
  velkor::seed_global_random_engine(seed);
  int dropped = 0;
  for (uint32_t draw : draws) {
    const float value = EaseFlicker(0.75);
    EXPECT_EQ(value, (draw & 1u) ? 0.0f : 0.75f) << draw;
    dropped += value == 0.0f;
  }
  // Both outcomes must occur among the 16 draws, otherwise the loop would have tested only one
  // branch.
  EXPECT_GT(dropped, 0);
  EXPECT_LT(dropped, 16);
  velkor::global_random_engine() = saved;
}

}  // namespace
