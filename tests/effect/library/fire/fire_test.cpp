/*
 * Checks fires, moving fires and the critical glow through the billboards and counters they
 * produce. Fires and moving fires enter the engine's effect list when constructed, so most tests
 * only create or dispatch them, advance the engine and count what is listed. Smoke goes to layer 3
 * in the fires built here and flame blobs go to layer 5, which is how the two are told apart.
 * Collectors keep effects and billboards readable after the list has dropped them. The random
 * order cases instead recompute single billboards from a reference generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_update.h"
#include "effect/library/fire/fire.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"
#include "vlib/random/random_between.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr float kTwoPi = 6.2831855f;
const D3DXVECTOR3 kHearth(1.0f, 0.0f, 2.0f);

// Builds a fire with the timing and sizes under test left open. The blobs get a size of 0.5 and a
// life of 1.4 s before their random factors. The effect list takes the new fire, so callers do not
// delete it.
CFire* MakeFire(double interval, float waveSize, float spread = 2.0f, int blobs = 13) {
  return new CFire(kHearth, 1.0f, waveSize, 0.5f, spread, blobs, 0xA06464C8, 0xC83232C8, true, interval, 1.4);
}

class FxFire : public effect_census::EffectLibraryTest {};

TEST_F(FxFire, SmokeAndBlobsDrawInTheirOrder) {
  const fx_test::random_order_case_t rows[] = {
      {"fire smoke",
       [] { SpawnFireSmoke(kHearth, 0xA0C85032, 0.6, 2.0f, false, -0.25, 5.0f, 3); },
       [](random_order_t& r, const made_t& made) {
         // The draws must stay in this order: size, rotation, direction, reach, then the two
         // second-order factors. Comparison is exact, so the arithmetic has to round as the
         // spawner's does.
         const float h0 = r.UniformIn(0.4f, 0.6f) * 2.0f;
         const float rotation = kTwoPi * r.UniformBelowOne();
         const float theta = kTwoPi * r.UniformBelowOne();
         const float reach = r.Uniform() * 5.0f;
         const float g = -1.3f - 0.3f * r.Uniform();
         const float k = 5.0f + 3.0f * r.Uniform();
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& puff = *made.billboards[0];
         EXPECT_EQ(puff.layer, 3);
         EXPECT_EQ(puff.desc.width, h0);
         EXPECT_EQ(puff.desc.rotation, rotation);
         const float vx = reach * std::cos(theta) * 2.0f;
         // The divisor 0.6 is a double, so the quotient is formed in double and rounded to float
         // once. First-order terms are divided by the life, second-order terms by its square.
         EXPECT_EQ(puff.positionTrack.a[0], static_cast<float>(vx / 0.6));
         EXPECT_EQ(puff.positionTrack.a[1], static_cast<float>(2.0f / 0.6));
         EXPECT_EQ(puff.positionTrack.b[0], static_cast<float>(g * vx / (0.6 * 0.6)));
         EXPECT_EQ(puff.positionTrack.b[1], static_cast<float>(k * 2.0f / (0.6 * 0.6)));
         EXPECT_FALSE(puff.depthTest);
         EXPECT_EQ(puff.elapsed, -0.25);
       }},
      {"flame blob",
       [] {
         CFire* fire = MakeFire(0.035, 0.0f);
         // The step runs from 0.034 to 0.036 s. It crosses the blob time at 0.035 but no smoke
         // time, as those fall on multiples of 0.01, so exactly one billboard is made.
         fire->elapsed = 0.036;
         fire->Update(0.002);
       },
       [](random_order_t& r, const made_t& made) {
         const double life = r.Real53(0.9, 1.1) * 1.4;
         const float half = r.UniformIn(0.75f, 1.25f) * 0.5f;
         const float theta = kTwoPi * r.UniformBelowOne();
         // A spread of 2 gives a reach from 2 to 4 and a height from 2 to 3.
         const float reach = r.UniformIn(2.0f, 4.0f);
         const float height = r.UniformIn(2.0f, 3.0f);
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& blob = *made.billboards[0];
         EXPECT_EQ(blob.layer, 5);
         EXPECT_EQ(blob.life, life);
         EXPECT_EQ(blob.desc.width, half);
         EXPECT_EQ(blob.positionTrack.a[0], reach * std::cos(theta));
         EXPECT_EQ(blob.positionTrack.a[1], height);
       }},
      {"flame blob without spread",
       [] {
         CFire* fire = MakeFire(0.035, 0.0f, 0.0f);
         fire->elapsed = 0.036;
         fire->Update(0.002);
       },
       [](random_order_t& r, const made_t& made) {
         // Without spread only life, size and direction are drawn. The reach and height draws are
         // skipped, not multiplied by zero, so the reference must stop here as well.
         r.Real53(0.9, 1.1);
         r.UniformIn(0.75f, 1.25f);
         r.UniformBelowOne();
         ASSERT_EQ(made.billboards.size(), 1u);
         EXPECT_EQ(made.billboards[0]->positionTrack.a[1], 0.0f);
       }},
  };
  for (const auto& row : rows) fx_test::RunRandomOrderCase(row);
}

// The first update makes nothing. The second covers 0 to 0.05 s: five smoke steps of 0.01 s, and
// one blob at 0.035 s, since the next would come at 0.07 s.
TEST_F(FxFire, SecondUpdateToFiveHundredthsMakesFivePuffsAndOneBlob) {
  MakeFire(0.035, 0.0f);
  UpdateEffects(0.0);
  EXPECT_TRUE(Billboards(3).empty());
  EXPECT_TRUE(Billboards(5).empty());
  UpdateEffects(0.05);
  EXPECT_EQ(Billboards(3).size(), 5u);
  EXPECT_EQ(Billboards(5).size(), 1u);
}

// Zero switches blobs or waves off instead of making one per step. An interval of 0.035 s would
// have given twelve blobs by 0.45 s. The pointer is read after the updates, so the fire must still
// be running at that time.
TEST_F(FxFire, NoIntervalNoBlobsAndNoWaveSizeNoWaves) {
  CFire* fire = MakeFire(0.0, 0.0f);
  UpdateEffects(0.0);
  UpdateEffects(0.45);
  EXPECT_EQ(fire->flame_count, 0);
  EXPECT_EQ(fire->wave_count, 0);
  EXPECT_TRUE(Billboards(5).empty());
}

TEST_F(FxFire, EveryBlobIsMadeWithinTheLife) {
  struct row_t {
    int32_t id;
    float scale;
    double life;
    int blobs;
    int waves;
  };
  // Life sets how long the fire stays listed, within one frame of 1/64 s. Ids 531 and 532 share
  // their life and wave count and differ in blobs, 18 against 12.
  const row_t rows[] = {{60, 6.0f, 0.5, 13, 2}, {215, 6.0f, 0.5, 13, 2}, {531, 1.0f, 0.8, 18, 3}, {532, 1.0f, 0.8, 12, 3}};
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    effect_census::Collector<CFireBase> kept({});
    SEffectRequest request;
    request.id = row.id;
    request.position = kHearth;
    request.scale = row.scale;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    kept.Frames(1, 0.0);
    int frames = 0;
    while (!ListedEffects<CFireBase>().empty() && frames < 100) {
      kept.Frames(1, 1.0 / 64.0);
      ++frames;
    }
    ASSERT_EQ(kept.effects.size(), 1u);
    // The fire has already left the list here; its counters are read through the collector.
    EXPECT_EQ(kept.effects[0]->flame_count, row.blobs);
    EXPECT_EQ(kept.effects[0]->wave_count, row.waves);
    EXPECT_NEAR(frames / 64.0, row.life, 1.0 / 64.0);
    EXPECT_EQ(kept.effects[0]->on_layer3, row.id < 500);
  }
}

TEST_F(FxFire, MovingFireTrailsToItsTargetAndEnds) {
  effect_census::Collector<CMoveFire> kept({5});
  new CMoveFire(kHearth, kHearth + D3DXVECTOR3(10.0f, 0.0f, 0.0f), 0xA0C85032, 0.5, 1.0f);
  kept.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CMoveFire>().empty() && frames < 100) {
    kept.Frames(1, 1.0 / 64.0);
    ++frames;
  }
  // The trail starts a frame behind: the tick at 0.525 s is the first placed from 0.5 s on.
  EXPECT_EQ(frames, 34);
  const auto balls = kept.Of<CBBAfter>(5);
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_FLOAT_EQ(balls[0]->desc.width, 2.5f);
  // The last puff is placed from the previous frame's time, 33/64 = 0.515625 s. That is 1.03125 of
  // the travel time, so it lies 10.3125 units along, a little past the target: the position is not
  // clamped.
  EXPECT_FLOAT_EQ(kept.Of<CBillboard>(5).back()->desc.position.x, kHearth.x + 10.0f * (0.515625f / 0.5f));
}

TEST_F(FxFire, MovingFireWithoutTravelTimeEndsAtOnce) {
  // NaN has its own row because it fails every ordered comparison, so a plain test for zero or
  // less would let it through.
  for (const double travel : {0.0, -1.0, std::nan("")}) {
    effect_test::ResetEffectEngine();
    new CMoveFire(kHearth, kHearth, 0xA0C85032, travel, 1.0f);
    UpdateEffects(0.0);
    EXPECT_TRUE(ListedEffects<CMoveFire>().empty());
    EXPECT_TRUE(Billboards(5).empty());
  }
}

// The colour's alpha is 16 and the size 10, yet the 24 sparks keep alphas from 128 to 254 and
// widths of at most 0.49. Only the red, green and blue of the colour are used.
TEST_F(FxFire, CriticalGlowIgnoresTheColoursAlphaAndTheSizeOfItsSparks) {
  SpawnCriticalGlow(kHearth, 0x10FF8040, 10.0f);
  const auto sparks = Billboards(5);
  ASSERT_EQ(sparks.size(), 24u);
  for (const CBillboard* spark : sparks) {
    EXPECT_EQ(spark->color & 0xFFFFFF, 0xFF8040u);
    EXPECT_GE(spark->color >> 24, 128u);
    EXPECT_LE(spark->color >> 24, 254u);
    EXPECT_LE(spark->desc.width, 0.7f * 0.7f);
    EXPECT_FALSE(spark->depthTest);
  }
}

TEST_F(FxFire, MolotovAndMovingFireIdsStartTheirEffects) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  struct row_t {
    int32_t id;
    size_t fires;
    size_t moving;
  };
  const row_t rows[] = {{46, 1, 0},  {333, 1, 0}, {334, 1, 0}, {335, 1, 0}, {527, 0, 1}, {528, 0, 1},
                        {529, 1, 0}, {530, 1, 0}, {533, 1, 0}, {534, 1, 0}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kHearth;
    request.param1 = SEffectParam::FromFloat(0.5f);
    // Null means there is nothing for the caller to hold; the effect is found on the list instead.
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(ListedEffects<CMolotov>().size(), row.fires);
    EXPECT_EQ(ListedEffects<CMoveFire>().size(), row.moving);
  }
}

}  // namespace
