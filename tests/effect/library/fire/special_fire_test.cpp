// The special fire: bursts count every 0.05 s boundary once 0.8 s is reached, stones come with
// every second burst, it ends at 3.2 s and brings the field back when it goes; the stone burst
// and the explosion ball it shares make what they are meant to.
#include <gtest/gtest.h>

#include "effect/billboard/primitive.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/library/fire/special_fire.h"
#include "effect/library/crush/stone_impact.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

bool Advance(CSpecialFire& fire, double to) {
  const double dt = to - fire.elapsed;
  fire.elapsed = to;
  return fire.Update(dt);
}

using FxSpecialFire = EffectLibraryTest;

TEST_F(FxSpecialFire, BurstsCountTheBoundaryPassedBeforeReachingEightTenths) {
  auto* fire = new CSpecialFire(kAt, 0.0f);
  fire->Update(0.0);
  EXPECT_TRUE(Advance(*fire, 0.74));
  EXPECT_EQ(fire->burst_count, 0);
  EXPECT_EQ(ListedEffects<CSpFire>().size(), 49u);  // one per 0.015 s
  EXPECT_TRUE(Advance(*fire, 0.81));
  EXPECT_EQ(fire->burst_count, 2);
  // The first burst has no stones, the second has, with its explosion.
  EXPECT_EQ(ListedEffects<CExplode>().size(), 1u);
  EXPECT_EQ(Billboards(2).size() - Billboards<CBBSprite>(2).size(), 16u);
}

TEST_F(FxSpecialFire, BoltsStopAtOnePointSixAndBurstsAtTwo) {
  auto* fire = new CSpecialFire(kAt, 0.0f);
  fire->Update(0.0);
  Advance(*fire, 0.79);
  Advance(*fire, 1.599);
  const size_t bolts = ListedEffects<CSpFire>().size();
  EXPECT_EQ(bolts, 106u);
  Advance(*fire, 1.99);
  EXPECT_EQ(ListedEffects<CSpFire>().size(), bolts);
  const int bursts = fire->burst_count;
  EXPECT_EQ(bursts, 24);  // 0.8, 0.85, ... 1.95
  EXPECT_TRUE(Advance(*fire, 3.19));
  EXPECT_EQ(fire->burst_count, bursts);
  EXPECT_FALSE(Advance(*fire, 3.2));
}

TEST_F(FxSpecialFire, ItsEndBringsTheFieldBack) {
  auto* fire = new CSpecialFire(kAt, 0.0f);
  delete fire;
  const auto fades = ListedEffects<CFieldFade>();
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_EQ(fades[0]->target_value, 1.0f);
  EXPECT_EQ(fades[0]->duration, 1.0);
}

TEST_F(FxSpecialFire, WithoutItsCarrierItEndsAtOnce) {
  auto* fire = new CSpecialFire(kAt, 0.0f);
  fire->carrier.reset();
  EXPECT_FALSE(fire->Update(0.0));
  delete fire;
}

using FxStoneBurst = EffectLibraryTest;

TEST_F(FxStoneBurst, StonesOrSparksButNeverBoth) {
  struct row_t {
    bool stones;
    size_t stonesMade;   // layer 2
    size_t explosions;
    size_t sparksMade;   // layer 5 billboards besides the flare
    size_t rings;        // layer 5 primitives
  } rows[] = {{true, 16, 1, 0, 1}, {false, 0, 0, 8, 2}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.stones);
    effect_test::ResetEffectEngine();
    EXPECT_TRUE(SpawnStoneBurst(kAt, row.stones, 0.6, 6.0f, 12.0f, false));
    EXPECT_EQ(Billboards(2).size(), row.stonesMade);
    EXPECT_EQ(ListedEffects<CExplode>().size(), row.explosions);
    const size_t rings = Billboards<CPrimitive>(5).size();
    EXPECT_EQ(rings, row.rings);
    EXPECT_EQ(Billboards(5).size() - rings - 1, row.sparksMade);
  }
}

TEST_F(FxStoneBurst, TheExplosionBallGoesOffOutwards) {
  SpawnExplosionBall(kAt, 2.0f);
  const auto flashes = Billboards<CBBSprite>(2);
  ASSERT_EQ(flashes.size(), 20u);
  const CBBSprite& last = *flashes.back();
  EXPECT_DOUBLE_EQ(last.elapsed, -0.114);
  const D3DXVECTOR3 out = last.desc.position - kAt;
  EXPECT_NEAR(D3DXVec3Length(&out), 1.52f, 1e-5f);
  EXPECT_EQ(ListedEffects<CExplode>().size(), 3u);
}

}  // namespace
