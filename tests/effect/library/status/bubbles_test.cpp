// Bubbles: the swaying rise's curve, a rising bubble's draws and sprite, and the burst's parts,
// its unscaled glitters and its sounds, through the arms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/status/bubbles.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;

const D3DXVECTOR3 kPoint(1.0f, 2.0f, 3.0f);

// The position is a straight line to the target plus a sideways sine whose size grows linearly
// from 0.2 to 1 of the sway vector.
TEST(FxGroundFireBubbleSway, SwingsOneAndAHalfTimesGrowingFromAFifthToTheWhole) {
  const float start[3] = {0.0f, 0.0f, 0.0f};
  const float to[3] = {0.0f, 4.0f, 0.0f};
  const float sway[3] = {2.0f, 0.0f, 0.0f};
  struct sway_case_t {
    double elapsed;
    float x, y;
  };
  // At 0.3 of 0.6 s the sine has done three quarters of a turn and is -1, with a share of 0.6, so
  // x is -1.2 and y is 2. At 0.1 s it peaks at 1 with a share of a third, so x is about 0.667. At
  // the end it is back at 0.
  const sway_case_t cases[] = {{0.0, 0.0f, 0.0f},
                               {0.3, 2.0f * 0.6f * -1.0f, 2.0f},
                               {0.1, 2.0f * (0.2f + 0.8f / 6.0f) * 1.0f, 4.0f / 6.0f},
                               {0.6, 0.0f, 4.0f}};
  for (const sway_case_t& c : cases) {
    SCOPED_TRACE(c.elapsed);
    // Filled with 9 so that a component the track leaves unwritten fails, z above all, where both
    // the line and the sway are 0.
    float out[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_TRUE(TrackSwayLerp3(out, start, c.elapsed, 0.6, EaseLinear, to, sway));
    EXPECT_NEAR(out[0], c.x, 1e-5f);
    EXPECT_NEAR(out[1], c.y, 1e-5f);
    EXPECT_EQ(out[2], 0.0f);
  }
}

TEST(FxGroundFireBubbleRandomOrder, RisingBubbleDrawsSizeThenSideThenSway) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  const fx_test::random_order_case_t row = {
      "rising bubble", [] { SpawnRisingBubble(kPoint, 2.0f); },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 1u);
        const auto* bubble = dynamic_cast<const CBBSprite*>(made.billboards[0]);
        ASSERT_NE(bubble, nullptr);
        const float z = (0.4f + 0.2f * reference.Uniform()) * 2.0f;
        // The side comes from the parity of one integer draw: even gives -2, odd gives 2, the size
        // being the scale. The bounds must match the spawner's, since they decide how engine
        // output becomes an integer.
        const float sigma = reference.Int(0, 2147483647) % 2 == 0 ? -2.0f : 2.0f;
        // The sway is 1.2 to 2.0 wide, to either side.
        const float w = (0.6f + 0.4f * reference.Uniform()) * sigma;
        // The bubble starts at a fifth of its final size: z = 1 grows from 0.2 to 1.
        EXPECT_EQ(bubble->desc.width, 0.2f * z);
        EXPECT_EQ(bubble->sizeTrack.a[0], z);
        EXPECT_EQ(bubble->positionTrack.callback, TrackSwayLerp3);
        EXPECT_EQ(bubble->positionTrack.a[1], kPoint.y + 8.0f);
        EXPECT_EQ(bubble->positionTrack.b[0], w);
        EXPECT_DOUBLE_EQ(bubble->life, 1.8);
        EXPECT_EQ(bubble->sheet.frameCount, 4u);
        EXPECT_EQ(bubble->sheet.columns, 2u);
        EXPECT_EQ(bubble->sheet.easing, EaseCube);
        EXPECT_EQ(bubble->desc.color, 0xC8C86496u);
        EXPECT_TRUE(bubble->alphaTrack.IsDefault());
      }};
  fx_test::RunRandomOrderCase(row);
}

using FxGroundFireBubble = EffectLibraryTest;

TEST_F(FxGroundFireBubble, BurstThrowsStreaksRingsAndUnscaledGlittersWithItsSounds) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  std::vector<std::string> sounds;
  // The observer writes into a local vector, so it is taken off again before the test can return.
  // The checks in between are EXPECTs, which do not leave the function.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  SEffectRequest request;
  request.id = 287;
  request.position = kPoint;
  request.scale = 3.0f;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  set_effect_sound_observer({});
  EXPECT_EQ(sounds, (std::vector<std::string>{"sb002", "sb005"}));
  const std::vector<CBillboard*> made = Billboards(5);
  // The checks below rely on this order: 0 to 2 the opening quads, 3 to 10 the streaks, 11 and 12
  // the rings, 13 to 32 the glitters.
  ASSERT_EQ(made.size(), 3u + 8u + 2u + 20u);
  EXPECT_FLOAT_EQ(made[2]->sizeTrack.a[0], 3.6f);
  size_t streaks = 0;
  for (size_t i = 3; i < 11; ++i) {
    const auto* streak = dynamic_cast<const CPrimitive*>(made[i]);
    ASSERT_NE(streak, nullptr);
    streaks += streak->alignToAxis && streak->faceCameraAroundAxis ? 1 : 0;
    EXPECT_LE(streak->elapsed, 0.0);
    EXPECT_GE(streak->elapsed, -0.03);
  }
  EXPECT_EQ(streaks, 8u);
  EXPECT_EQ(made[12]->elapsed, -0.05);
  for (size_t i = 13; i < made.size(); ++i) {
    // The glitters come in two groups of ten, the second half the size of the first. The request's
    // scale of 3 does not enter these limits.
    const float lo = i < 23 ? 0.28f : 0.14f;
    const float hi = i < 23 ? 0.42f : 0.21f;
    EXPECT_GE(made[i]->desc.width, lo - 1e-6f) << i;
    EXPECT_LE(made[i]->desc.width, hi + 1e-6f) << i;
    EXPECT_EQ(made[i]->desc.color, 0xA0FFFFFFu);
  }

  // Clears the burst's 33 quads, so the single bubble of the next id can be counted alone.
  effect_test::ResetEffectEngine();
  request.id = 284;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  ASSERT_EQ(Billboards(5).size(), 1u);
  EXPECT_NE(dynamic_cast<const CBBSprite*>(Billboards(5)[0]), nullptr);
}

}  // namespace
