/*
 * Petal showers, rising motes, crush dust and the maple leaf hit are checked here by what they put
 * into the engine. A shower is an effect that makes petals in its own Update, so its tests set the
 * clock and pass a step by hand, whereas the other bursts make their pieces at the call. Delays
 * appear throughout as negative elapsed times. The draw test recomputes particles from a reference
 * generator, which must consume a value for each draw of the code, even one whose result is not
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/library/spawners/ball_particles.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/petals/sakura.h"
#include "effect/library/hits/skill_hit_bursts.h"
#include "effect/motion.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using fx_test::made_t;
using fx_test::random_order_t;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxSharedBursts : public effect_test::EffectListTest {};

// The defaults give a shower that starts at once; a positive delay is stored as a negative clock.
CSakura* Shower(int32_t total, bool settles = true, double delay = 0.0) {
  return new CSakura("maple", kAt, 0.5f, 0xC8FFFFFF, 10.0f, total, 0.0f, 2, settles, 2.0, delay);
}

// Counts all billboards in the engine, so it equals the petals only when nothing else has made
// any.
size_t PetalCount() { return fx_test::CollectMade().billboards.size(); }

TEST_F(FxSharedBursts, AShowerMakesTenPetalsPerTickUpToItsTotal) {
  // Boundaries lie 0.01 s apart, and an update covers the span from elapsed - dt to elapsed: 0.017
  // to 0.021 crosses 0.02 and makes ten petals, 0.011 to 0.015 crosses none. A shower ends in the
  // update that reaches its total.
  struct row_t {
    const char* name;
    int32_t total;
    double elapsed;
    double dt;
    size_t petals;
    bool alive;
  } rows[] = {
      {"first update", 120, 0.0, 0.0, 0, true},
      {"no boundary crossed", 120, 0.015, 0.004, 0, true},
      {"one boundary", 120, 0.021, 0.004, 10, true},
      {"a long frame", 120, 0.05, 0.05, 50, true},
      {"capped by the total", 25, 0.05, 0.05, 25, false},
      {"a total of 0 still makes one", 0, 0.01, 0.01, 1, false},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    // The test owns the shower, which is destroyed at the end of the row, before the next reset.
    std::unique_ptr<CSakura> shower(Shower(row.total));
    shower->elapsed = row.elapsed;
    EXPECT_EQ(shower->Update(row.dt), row.alive);
    EXPECT_EQ(PetalCount(), row.petals);
    EXPECT_EQ(shower->petalCount, static_cast<int32_t>(row.petals));
  }
}

TEST_F(FxSharedBursts, AShowerWaitsOutItsDelayOnLayer16) {
  CSakura* shower = Shower(120, true, 0.5);
  EXPECT_EQ(shower->elapsed, -0.5);
  EXPECT_EQ(shower->layer, 16);
  EXPECT_TRUE(shower->flags & kEffectListed);
  EXPECT_EQ(shower->textureName, "maple");
}

TEST_F(FxSharedBursts, PetalsAndMotesDrawInOrder) {
  const fx_test::random_order_case_t rows[] = {
      {"petal",
       [] {
         std::unique_ptr<CSakura> shower(Shower(1, false));
         shower->elapsed = 0.01;
         shower->Update(0.01);
       },
       [](random_order_t& r, const made_t& made) {
         const double life = 2.0 * r.Real53(0.9, 1.1);
         const float a = r.UniformBelowOne() * 6.2831855f;
         const float e = r.UniformBelowOne() * 6.2831855f;
         // This value is not compared, but skipping the draw would shift those after it.
         r.UniformBelowOne();
         // The absolute value keeps the direction from pointing down, and normalising puts the
         // petal's start exactly one unit from the centre.
         D3DXVECTOR3 v(0.7f * std::cos(a), std::fabs(std::sin(e)), 0.7f * std::sin(a));
         D3DXVec3Normalize(&v, &v);
         const float size = 0.5f * r.UniformIn(0.75f, 1.25f);
         const float rotation = r.UniformBelowOne() * 6.2831855f;
         const float d = 10.0f * r.UniformIn(0.6f, 0.9f);
         const int32_t phase = r.Int(0, 2147483647);
         const float k = r.Uniform() * 16.0f - 8.0f;
         ASSERT_EQ(made.billboards.size(), 1u);
         const auto& petal = dynamic_cast<const CPrimitive&>(*made.billboards[0]);
         EXPECT_EQ(petal.life, life);
         EXPECT_EQ(petal.desc.position, kAt + v);
         EXPECT_EQ(petal.desc.width, size);
         EXPECT_EQ(petal.desc.rotation, rotation);
         EXPECT_FALSE(petal.alignToAxis);
         EXPECT_EQ(petal.positionTrack.callback, MotionPetalPath3B);
         // The x target continues along the start direction by 1.3 * d, where d lies between 6 and
         // 9 for a distance of 10.
         EXPECT_FLOAT_EQ(petal.positionTrack.b[0], kAt.x + v.x + 1.3f * d * v.x);
         EXPECT_EQ(petal.positionTrack.b[1], 0.0f);
         // The large draw is reduced to one of 100 phases, which the track carries as its ease
         // function.
         EXPECT_EQ(PhaseOfEase(petal.positionTrack.parameter), phase % 100);
         // k runs from -8 to 8, so the value has either sign.
         EXPECT_EQ(petal.sizeTrack.b[1], k * 3.1415927f);
         r.Uniform();
       }},
      {"motes",
       [] { SpawnBallParticles(kAt, 0xC8C83232, 2.0f, 5, 0.3); },
       [](random_order_t& r, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 30u);
         // The motes must be visited in the order they were made, since each takes the next four
         // draws.
         for (size_t i = 0; i < 30; ++i) {
           const float a = r.UniformBelowOne() * 6.2831855f;
           const float radius = r.Uniform() * 2.0f;
           const float m = (r.Uniform() * 0.2f + 0.2f) * 2.0f;
           const float rise = 3.0f * (2.0f + 0.5f * r.Uniform()) * 2.0f;
           const CBillboard& mote = *made.billboards[i];
           EXPECT_EQ(mote.desc.position, D3DXVECTOR3(kAt.x + std::cos(a) * radius, kAt.y, kAt.z + std::sin(a) * radius));
           EXPECT_EQ(mote.desc.width, m);
           EXPECT_EQ(mote.desc.height, 2.0f * m);
           EXPECT_EQ(mote.positionTrack.a[1], kAt.y + rise);
           // The given RGB is kept, but the alpha starts at 0x78 instead of the argument's 0xC8.
           EXPECT_EQ(mote.desc.color, 0x78C83232u);
           EXPECT_EQ(mote.life, 0.7);
           // The shared delay of 0.3 s comes on top of 0.01 s per mote: the first waits 0.3 s and
           // the last 0.59 s.
           EXPECT_DOUBLE_EQ(mote.elapsed, -0.01 * static_cast<double>(i) - 0.3);
         }
       }},
  };
  for (const auto& row : rows) fx_test::RunRandomOrderCase(row);
}

TEST_F(FxSharedBursts, EveryPieceOfACrushDustPuffTakesTheDelayAndDepthFlag) {
  SpawnCrushDust(kAt, false, 3.0f, 6.0f, true, 0.3, -0.2);
  const made_t made = fx_test::CollectMade();
  ASSERT_EQ(made.billboards.size(), 11u);
  for (const CBillboard* particle : made.billboards) {
    // Here the caller passes the negative clock itself, and it reaches the pieces unchanged.
    EXPECT_EQ(particle->elapsed, -0.2);
    EXPECT_FALSE(particle->depthTest);
  }
}

TEST_F(FxSharedBursts, AMapleLeafHitStartsFourShowersOfThirtyLeaves) {
  SpawnMapleLeafHit(kAt, 2.0f);
  int white = 0;
  int red = 0;
  for (efEffect::CEffect* effect : fx_test::CollectMade().effects) {
    auto* shower = dynamic_cast<CSakura*>(effect);
    if (shower == nullptr) continue;
    EXPECT_EQ(shower->textureName, "maple");
    EXPECT_EQ(shower->petalTotal, 30);
    // A comparison adds 0 or 1, so the two sums count the showers by colour.
    white += shower->color == 0xC8FFFFFF;
    red += shower->color == 0xFFC83232;
  }
  EXPECT_EQ(white, 2);
  EXPECT_EQ(red, 2);
}

}  // namespace
