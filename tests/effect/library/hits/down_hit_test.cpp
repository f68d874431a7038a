// Ground slams and glow spark hits: the draw order of a down hit's rising streak, its streaks and
// sounds from scale 2.5 on, its tick counts, the slam rings' default scale, and every id.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/hits/down_hit.h"
#include "effect/library/bursts/explosion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryDeviceTest;
using effect_census::ListedEffects;

// Drives down hits and ground slams directly and through the arm table, then judges them by the
// billboards, listed effects and sounds they leave in the shared effect engine. One test replays
// the random draws of a single streak, one steps a hit by hand through its life, and one
// dispatches each slam id. The engine keeps what earlier passes made, so loops reset it before
// each case. Streaks are told apart by their layer.
constexpr int kStreakLayer = 2;
const D3DXVECTOR3 kGround(1.0f, 0.0f, 3.0f);

using FxSlam = EffectLibraryDeviceTest;

TEST_F(FxSlam, ARisingStreakDrawsLifeSpeedLengthWidthAlphaDistanceAngleThenRise) {
  CDownHitEx down(kGround, 3.0f);
  ASSERT_TRUE(Billboards(kStreakLayer).empty());
  // Created after the hit, so the draws below cover the update alone and not the constructor.
  fx_test::random_order_t reference;
  down.elapsed = 0.01;
  ASSERT_TRUE(down.Update(0.01));
  const std::vector<CPrimitive*> made = Billboards<CPrimitive>(kStreakLayer);
  ASSERT_EQ(made.size(), 1u);
  const CPrimitive& streak = *made[0];
  // From here each statement must stay in draw order, since every call advances the reference by
  // one value.
  const double lifetime = 0.4 + 0.1 * reference.Unit();
  const float v = (1.6f + 0.9999999f * reference.Uniform()) * 1.6f;
  const float g = reference.Uniform();
  // With draws of 0.5 for v and g, v is 2.1 * 1.6 = 3.36 and the half height is 0.525 * 3.36 * 0.7
  // * 3 = 3.7044.
  const float halfHeight = (0.45f + 0.3f * g * g) * v * 0.7f * 3.0f;
  const float halfWidth = (0.01f + 0.09f * reference.Uniform()) * halfHeight;
  // Gives 160 to 239; a remainder of 40 makes alpha 200 and the colour 0xC8C84146.
  const uint32_t alpha = 160u + reference.U32() % 80u;
  const float distance = (3.0f + 3.0f * reference.Uniform()) * v;
  const float a = 6.2831855f * reference.UniformBelowOne();
  // The horizontal part has length 1 against a rise of 5 to 10, so even the flattest streak has a
  // normalised y of about 0.98.
  D3DXVECTOR3 direction(std::cos(a), 5.0f + 5.0f * reference.Uniform(), std::sin(a));
  D3DXVec3Normalize(&direction, &direction);
  // Catches a draw too many or too few at the end, which the field checks below could miss.
  EXPECT_TRUE(reference.EngineMatchesReference());
  EXPECT_DOUBLE_EQ(streak.life, lifetime);
  EXPECT_FLOAT_EQ(streak.sizeTrack.a[0], halfWidth);
  EXPECT_FLOAT_EQ(streak.sizeTrack.a[1], halfHeight);
  EXPECT_EQ(streak.desc.color, alpha << 24 | 0xC84146u);
  EXPECT_NEAR(streak.desc.position.x, kGround.x + 3.0f * std::cos(a), 1e-5f);
  EXPECT_NEAR(streak.desc.position.z, kGround.z + 3.0f * std::sin(a), 1e-5f);
  EXPECT_NEAR(streak.axis.y, direction.y, 1e-6f);
  const D3DXVECTOR3 end = streak.desc.position + distance * direction;
  EXPECT_NEAR(streak.positionTrack.a[1], end.y, 1e-4f);
}

TEST_F(FxSlam, StreaksAndTheHeavySoundsComeFromScaleTwoAndAHalf) {
  // (elapsed after the step, step, streaks made, still alive); the last streaks while the step
  // starts before 0.25 s, the end at 0.5 s.
  const struct {
    // A step starts at elapsed - dt: the third at 0.125 s still makes streaks, the fourth at 0.25
    // s makes none. The counts fit one streak per 0.01 s of step, 12.5 coming out as 13.
    double elapsed;
    double dt;
    size_t streaks;
    bool alive;
  } steps[] = {{0.0, 0.0, 0, true}, {0.05, 0.05, 5, true}, {0.25, 0.125, 13, true}, {0.375, 0.125, 0, true},
               {0.5, 0.125, 0, false}};
  for (const float scale : {2.5f, 2.49f}) {
    SCOPED_TRACE(scale);
    const bool heavy = scale >= 2.5f;
    effect_test::ResetEffectEngine();
    // The log must exist before the hit, whose constructor plays the sounds.
    fx_test::sound_log_t sounds;
    CDownHitEx down(kGround, scale);
    EXPECT_EQ(sounds.Count("ef803") == 1 && sounds.Count("ef078b") == 1, heavy);
    EXPECT_EQ(ListedEffects<CExplode>().size(), 1u);
    size_t before = 0;
    for (const auto& step : steps) {
      SCOPED_TRACE(step.elapsed);
      // Update is handed only the step, so the test moves the hit's clock itself.
      down.elapsed = step.elapsed;
      const bool alive = down.Update(step.dt);
      // Below 2.5 the hit ends at its first update, so that pass leaves the loop after one row.
      EXPECT_EQ(alive, heavy && step.alive);
      const size_t now = Billboards(kStreakLayer).size();
      EXPECT_EQ(now - before, heavy ? step.streaks : 0u);
      before = now;
      if (!alive) break;
    }
  }
}

using FxSlamArms = EffectLibraryDeviceTest;

TEST_F(FxSlamArms, EveryIdStartsItsHitAndTheSlamRingsTakeSixForScaleZero) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterDownHitArms, arms));
  const struct {
    int32_t id;
    float scale;
    // Where there is one, the down hit gets half the request's scale: 4 gives 2, 8 gives 4, and 0
    // counts as 6 and gives 3.
    float down_scale;  // 0: no down hit
  } cases[] = {{555, 4.0f, 0.0f}, {606, 4.0f, 2.0f}, {607, 4.0f, 2.0f}, {631, 0.0f, 3.0f}, {631, 8.0f, 4.0f}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    SEffectRequest request;
    request.id = row.id;
    request.position = kGround;
    request.scale = row.scale;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CDownHitEx*> down = ListedEffects<CDownHitEx>();
    ASSERT_EQ(down.size(), row.down_scale == 0.0f ? 0u : 1u);
    if (!down.empty()) {
      EXPECT_EQ(down[0]->scale, row.down_scale);
      EXPECT_EQ(sounds.Count("ef803"), row.down_scale >= 2.5f ? 1u : 0u);
    } else {
      EXPECT_EQ(sounds.Count("sb023"), 1u);
    }
    EXPECT_FALSE(Billboards(5).empty());
  }
  // Scale 0 makes what scale 6 makes.
  std::vector<size_t> counts;
  for (const float scale : {0.0f, 6.0f}) {
    effect_test::ResetEffectEngine();
    SpawnGroundSlamRings(kGround, scale);
    counts.push_back(Billboards(5).size());
    counts.push_back(ListedEffects<CEffect>().size());
  }
  // Entries 0 and 1 are the billboards and effects at scale 0, entries 2 and 3 those at scale 6.
  // Only counts are compared, so random sizes do not matter.
  EXPECT_EQ(counts[0], counts[2]);
  EXPECT_EQ(counts[1], counts[3]);
}

}  // namespace
