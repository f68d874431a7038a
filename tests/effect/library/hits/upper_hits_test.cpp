// The upper hits: the twinkle bomb's bursts by tick and its end, two bombs with their own
// progress in one long frame, the spark shower's draw order, an upper hit held by a requester
// frozen while the gate leaves it out, and the ids through the registered arms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/library_arms.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/hits/upper_hits.h"
#include "effect/lightning/lightning_run.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using fx_test::random_order_t;

// Steps the hits by hand, changing elapsed before Update, and reads what each step made from the
// engine's billboard and effect lists. A hit finds its ticks in the span from elapsed - dt to
// elapsed, so the two values have to agree. Hits that the arms hand back are owned and stepped by
// the caller, while the others are looked up in the lists. The spark shower is checked
// differently, by replaying its draws on a reference generator.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

bool RunRaw(CEffect& effect, double dt) {
  effect.elapsed += dt;
  return effect.Update(dt);
}

class FxUpperHit : public effect_census::EffectLibraryTest {};

TEST_F(FxUpperHit, TwinkleBombBurstsByTickAndEndsAtNineTenths) {
  struct row_t {
    const char* name;
    double lifetime;
    double from;
    double to;
    size_t sparkles;
    bool alive;
  };
  // Lifetime 0.4: ticks of 0.06 s, counted from 0.24 s on, the end at 0.36 s.
  const row_t rows[] = {
      {"first update", 0.4, 0.0, 0.0, 0, true},
      {"before the first burst", 0.4, 0.2, 0.23, 0, true},
      {"the tick at 0.24", 0.4, 0.2, 0.25, 20, true},
      {"three ticks in one frame, then the end", 0.4, 0.22, 0.37, 60, false},
      {"no lifetime", 0.0, 0.0, 0.0, 0, false},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    auto bomb = std::make_unique<CTwinkleBom>(kAt, 1.0f, 0x80C84146, 1.1f, row.lifetime);
    bomb->elapsed = row.from;
    // The zero step makes the two flashes and no sparkles, whatever the starting age; they are the
    // base subtracted below.
    bomb->Update(0.0);
    const size_t flashes = Billboards(5).size();
    EXPECT_EQ(flashes, 2u);
    bomb->elapsed = row.to;
    // From 0.22 to 0.37 the ticks at 0.24, 0.30 and 0.36 are passed, 20 sparkles each. The end at
    // 0.36 falls in the same frame, so the sparkles must be made before Update returns false.
    EXPECT_EQ(bomb->Update(row.to - row.from), row.alive);
    EXPECT_EQ(Billboards(5).size() - flashes, row.sparkles);
  }
}

TEST_F(FxUpperHit, LongFrameMakesTwoBombsEachWithItsProgress) {
  CUpperHitEx hit(kAt, 1.0f, 1.0f, true, true);
  EXPECT_TRUE(RunRaw(hit, 0.0));
  EXPECT_TRUE(ListedEffects<CTwinkleBom>().empty());
  // One frame of 0.12 s makes both bombs, the first at progress 0 and the second at 0.1: size 0.75
  // - 0.04 = 0.71, x 1.055 and y 2 + 1.5 * 0.316 = 2.474. Using the frame's final progress for
  // both would put them in one place.
  EXPECT_TRUE(RunRaw(hit, 0.12));
  const std::vector<CTwinkleBom*> bombs = ListedEffects<CTwinkleBom>();
  ASSERT_EQ(bombs.size(), 2u);
  EXPECT_FLOAT_EQ(bombs[0]->size, 0.75f);
  EXPECT_FLOAT_EQ(bombs[1]->size, 0.75f - 0.4f * 0.1f);
  EXPECT_FLOAT_EQ(bombs[1]->position.x, kAt.x + 0.55f * 0.1f);
  EXPECT_FLOAT_EQ(bombs[1]->position.y, kAt.y + 1.5f * std::sqrt(0.1f));
  EXPECT_EQ(hit.bomb_count, 2u);
}

TEST_F(FxUpperHit, HeldHitStaysFrozenWhileTheGateExcludesIt) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 131;
  request.position = kAt;
  request.direction.x = 1.0f;
  std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
  ASSERT_NE(dynamic_cast<CUpperHitEx*>(held.get()), nullptr);
  RunRaw(*held, 0.0);
  RunRaw(*held, 0.06);
  const size_t particles = Billboards(5).size();
  const double age = held->elapsed;
  EffectUpdateMask = kEffectScenarioGroup;
  EXPECT_TRUE(RunRaw(*held, 0.1));
  EXPECT_EQ(Billboards(5).size(), particles);
  // RunRaw has already added 0.1, so an unchanged age shows that the gated Update takes the step
  // back. Otherwise the hit would have aged past ticks it never played once the gate opens.
  EXPECT_EQ(held->elapsed, age);
  EffectUpdateMask = kEffectAllGroups;
  RunRaw(*held, 0.1);
  EXPECT_GT(Billboards(5).size(), particles);
}

TEST(FxUpperHitRandomOrder, SparkShowerDrawsDiscSizeAlphaLifeThenFlight) {
  const float q = 0.5f;
  fx_test::RunRandomOrderCase(
      {"spark shower",
       [] { SpawnSparkShower(kAt, 2.0f, 0.5f, 0xC86432, 1.0f, 0.3f); },
       [q](random_order_t& reference, const fx_test::made_t& made) {
         ASSERT_EQ(made.billboards.size(), 24u);
         for (const CBillboard* spark : made.billboards) {
           // Each draw gets its own local because C++ leaves the order of calls within one
           // argument list open. The order of these statements is what is tested: one draw added,
           // dropped or swapped shifts every later spark.
           const float a = kFullTurn * reference.UniformBelowOne();
           const float d = reference.Uniform() * 2.0f;
           const float h = (0.15f + 0.35f * reference.Uniform()) * q;
           // 140 to 254, as the remainder is at most 114.
           const uint32_t alpha = 140u + reference.U32() % 115u;
           const double life = 0.8 + 0.4 * reference.Unit();
           // Pitch is drawn first, although DirectionFromAngles takes yaw first.
           const float pitch = kFullTurn * reference.UniformBelowOne();
           const float yaw = kFullTurn * reference.UniformBelowOne();
           const D3DXVECTOR3 dir = DirectionFromAngles(yaw, pitch);
           const float k = 1.8f - 1.4f * reference.Uniform();
           const float m = (1.0f + reference.Uniform()) * q;
           const float w = 7.0f + 7.0f * reference.Uniform();
           EXPECT_FLOAT_EQ(spark->desc.position.x, kAt.x + std::cos(a) * d);
           EXPECT_FLOAT_EQ(spark->desc.position.z, kAt.z + std::sin(a) * d);
           EXPECT_FLOAT_EQ(spark->desc.width, h);
           EXPECT_EQ(spark->desc.color, (alpha << 24) | 0xC86432u);
           EXPECT_DOUBLE_EQ(spark->life, life);
           EXPECT_FLOAT_EQ(spark->positionTrack.a[0], q * (0.3f + k * dir.x * m));
           // The random spread m acts on x and z only. Height gets the lift w instead, scaled by q
           // twice: w = 10 and q = 0.5 give 0.5 * 5 = 2.5 before the direction's share.
           EXPECT_FLOAT_EQ(spark->positionTrack.a[1], q * (w * q + k * dir.y));
           EXPECT_FLOAT_EQ(spark->positionTrack.a[2], q * k * dir.z * m);
           EXPECT_FLOAT_EQ(spark->positionTrack.b[1], -15.0f * q);
           EXPECT_TRUE(spark->depthTest);
         }
       }});
}

TEST_F(FxUpperHit, IdsStartTheirHitsAndHandBackTheUpperHits) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  struct row_t {
    int32_t id;
    bool handsBack;
    size_t upper2;
    size_t bolts;
  };
  // Just 131, 133 and 156 are handed back. Ids 605 and 655 start a CUpperHitEx2 that has to be
  // found in the list, and 151 brings eleven bolts.
  const row_t rows[] = {{130, false, 0, 0}, {150, false, 0, 0}, {131, true, 0, 0},  {132, false, 0, 0},
                        {133, true, 0, 0},  {151, false, 0, 11}, {156, true, 0, 0}, {605, false, 1, 0},
                        {655, false, 1, 0}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kAt;
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(8.0f);
    // Null for the ids that hand nothing back. Declared inside the loop, a held hit is destroyed
    // before the next row resets the engine.
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
    EXPECT_EQ(held != nullptr, row.handsBack);
    if (row.handsBack) { EXPECT_NE(dynamic_cast<CUpperHitEx*>(held.get()), nullptr); }
    EXPECT_EQ(ListedEffects<CUpperHitEx2>().size(), row.upper2);
    EXPECT_EQ(ListedEffects<CLightningRun>().size(), row.bolts);
    EXPECT_FALSE(Billboards(5).empty());
  }
}

TEST_F(FxUpperHit, WindStreakLiesFlatWithoutAVectorAndStandsAcrossOne) {
  // Without a vector the streak keeps the up axis and the given turn of 0.3; with one, it takes
  // that vector as its axis and is aligned to it.
  CPrimitive* flat = SpawnWindStreak(kAt, 0.5f, 2.0f, 0.3f, 0x80FFFFFF, nullptr, 0.4);
  ASSERT_NE(flat, nullptr);
  EXPECT_FALSE(flat->alignToAxis);
  EXPECT_EQ(flat->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(flat->rotation, 0.3f);
  EXPECT_TRUE(flat->depthTest);
  EXPECT_EQ(flat->sizeTrack.parameter, EaseSquare);
  EXPECT_FLOAT_EQ(flat->sizeTrack.a[0], 2.0f);
  const D3DXVECTOR3 across(1.0f, 0.0f, 0.0f);
  CPrimitive* standing = SpawnWindStreak(kAt, 0.5f, 2.0f, 0.3f, 0x80FFFFFF, &across, 0.4);
  ASSERT_NE(standing, nullptr);
  EXPECT_TRUE(standing->alignToAxis);
  EXPECT_EQ(standing->axis, across);
}

}  // namespace
