// Rotating attacks: the attack's bursts, cones and end, the blow's rings and waves, its
// streaks after the first update and sparks in its first half, and the ids' extras.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/library_arms.h"
#include "effect/library/beams/railgun.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// The tests tell an effect's models apart by lifetime: 1.3 s for the attack's cones here, 0.6 s
// for the blow's rings and 0.5 s for its waves.
std::vector<CEffectModel*> ModelsOfLife(double lifetime) { return fx_test::OfLifetime<CEffectModel>(lifetime); }

// The range includes low and excludes high, so neighbouring ranges such as 0.3 to 0.35 and 0.35 to
// 0.5 do not count a quad twice.
size_t QuadsOfLife(double low, double high) {
  size_t count = 0;
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    for (const CBillboard* quad : Billboards(layer)) count += quad->life >= low && quad->life < high ? 1 : 0;
  }
  return count;
}

// The twelve sparks of each burst live 0.35 of the burst's 0.8 s.
size_t SparkBursts() {
  // The comparison is exact, so the expected life is written as the product 0.35 * 0.8 and not as
  // a rounded literal. The division by twelve drops an incomplete burst.
  size_t sparks = 0;
  for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
    for (const CBillboard* quad : Billboards(layer)) sparks += quad->life == 0.35 * 0.8 ? 1 : 0;
  }
  return sparks / 12;
}

class FxRotateAttack : public fx_test::SkillEffectTest {};

TEST_F(FxRotateAttack, BurstsEveryTenthUntilItEndsThreeTenthsBeforeItsCones) {
  // The test keeps the raw pointer, steps the attack by hand and deletes it at the end. The
  // duration of 1.3 belongs to the cones; the attack and its rotating hit stop 0.3 s earlier, at
  // 1.0.
  auto* attack = std::make_unique<CRotateAttack>(kAt, 0xC8C83232, 0xC8C84132, 0xC8C83232, 1.3, 2.0f, 6.0f).release();
  const std::vector<CEffectModel*> cones = ModelsOfLife(1.3);
  ASSERT_EQ(cones.size(), 2u);
  EXPECT_EQ(cones[0]->start.scale, D3DXVECTOR3(2.0f, 3.0f, 2.0f));
  EXPECT_EQ(cones[1]->start.scale, D3DXVECTOR3(3.0f, 2.0f, 3.0f));
  // 12.56637 radians a second is two turns, about 16.34 radians over 1.3 s. The second cone turns
  // the other way by the same amount.
  EXPECT_EQ(cones[0]->angleTrack.p[0], static_cast<float>(12.56637 * 1.3));
  EXPECT_EQ(cones[1]->angleTrack.p[0], -cones[0]->angleTrack.p[0]);
  // The cone takes the second colour, 0xC8C84132, with its alpha cleared, so it starts out
  // invisible.
  EXPECT_EQ(cones[0]->start.colourA, 0x00C84132u);
  const std::vector<CRotateHit*> hits = ListedEffects<CRotateHit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hits[0]->duration, 1.0);
  EXPECT_EQ(hits[0]->size, 6.0f);
  ASSERT_TRUE(UpdateAt(*attack, 0.0, 0.0));
  for (int i = 1; i <= 9; ++i) {
    ASSERT_TRUE(UpdateAt(*attack, 0.1 * i, 0.1)) << i;
    EXPECT_EQ(SparkBursts(), static_cast<size_t>(i));
  }
  // This step runs from 0.90 to 0.99 and crosses no tenth, so the count must stay at nine.
  EXPECT_TRUE(UpdateAt(*attack, 0.99, 0.09));
  EXPECT_EQ(SparkBursts(), 9u);
  EXPECT_FALSE(UpdateAt(*attack, 1.0, 0.01));
  delete attack;
}

TEST_F(FxRotateAttack, ASpinConeWithoutATurnKeepsItsAngleAndScale) {
  CEffectModel* cone = SpawnSpinCone(kAt, 0x80FFFFFF, 2.0f, 5.0f, 0.0f, 1.0);
  ASSERT_NE(cone, nullptr);
  for (const double t : {0.3, 0.9}) {
    // Setting elapsed and updating with a zero step evaluates the cone at that exact time. With a
    // turn of 0, the scale must stay at (2, 5, 2) as well as the angle at 0.
    cone->elapsed = t;
    ASSERT_TRUE(cone->Update(0.0));
    EXPECT_EQ(cone->angle, 0.0f);
    EXPECT_EQ(cone->scale, D3DXVECTOR3(2.0f, 5.0f, 2.0f));
  }
}

TEST_F(FxRotateAttack, BlowStreaksClimbAfterTheFirstUpdateAndSparksStopHalfway) {
  auto* blow = std::make_unique<CRotateBlow>(kAt, true, 0.9, 1.0f, 3.0f).release();
  const std::vector<CEffectModel*> rings = ModelsOfLife(0.6);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0]->start.colourA, 0xFF3232C8u);
  EXPECT_EQ(rings[0]->start.colourB, 0x323232C8u);
  EXPECT_FLOAT_EQ(rings[0]->scaleTrack.p[0], 3.6f);
  EXPECT_EQ(rings[1]->angleTrack.p[0], -rings[0]->angleTrack.p[0]);
  const std::vector<CEffectModel*> waves = ModelsOfLife(0.5);
  ASSERT_EQ(waves.size(), 2u);
  // The second wave waits 0.05 s, shown by its negative elapsed time. The smoke below is the
  // opposite case: it begins 0.2 s into its course.
  EXPECT_EQ(waves[1]->elapsed, -0.05);
  const std::vector<CSmoke*> smokes = ListedEffects<CSmoke>();
  ASSERT_EQ(smokes.size(), 1u);
  EXPECT_EQ(smokes[0]->elapsed, 0.2);
  // The first update makes neither streaks nor sparks. The next one, 0.05 s later, makes two
  // streaks and five sparks, told apart by their lifetimes.
  ASSERT_TRUE(UpdateAt(*blow, 0.0, 0.0));
  EXPECT_EQ(QuadsOfLife(0.0, 1.0), 0u);
  EXPECT_TRUE(UpdateAt(*blow, 0.05, 0.05));
  EXPECT_EQ(QuadsOfLife(0.35, 0.5), 2u);
  EXPECT_EQ(QuadsOfLife(0.3, 0.35), 5u);
  const size_t sparksBefore = QuadsOfLife(0.3, 0.35);
  // Sparks stop once the time before the step reaches half of 0.9, which is 0.45. The blow itself
  // ends between 0.59 and 0.61 s, well before 0.9.
  EXPECT_TRUE(UpdateAt(*blow, 0.46, 0.01));  // 0.45 before: past half
  EXPECT_EQ(QuadsOfLife(0.3, 0.35), sparksBefore);
  EXPECT_TRUE(UpdateAt(*blow, 0.59, 0.13));
  EXPECT_FALSE(UpdateAt(*blow, 0.61, 0.02));
  delete blow;
}

TEST_F(FxRotateAttack, IdsAddTheirSecondAttackThunderBeamOrBurst) {
  const struct {
    int32_t id;
    size_t attacks;
    size_t blows;
    size_t beams;
  } rows[] = {{182, 1, 0, 0}, {240, 1, 0, 0}, {241, 2, 0, 0}, {242, 2, 0, 1},
              {205, 0, 1, 0}, {256, 0, 1, 0}, {257, 0, 1, 0}, {568, 0, 1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Without the reset, effects of the previous id would still be listed and spoil the counts.
    effect_test::ResetEffectEngine();
    Dispatch(row.id, kAt, 3.0f);
    EXPECT_EQ(ListedEffects<CRotateAttack>().size(), row.attacks);
    EXPECT_EQ(ListedEffects<CThunderBeam>().size(), row.beams);
    const std::vector<CRotateBlow*> blows = ListedEffects<CRotateBlow>();
    ASSERT_EQ(blows.size(), row.blows);
    // The blow's radius is the dispatched scale of 3, except for id 568, which halves it to 1.5.
    if (!blows.empty()) { EXPECT_EQ(blows[0]->radius, row.id == 568 ? 1.5f : 3.0f); }
  }
}

TEST_F(FxRotateAttack, ArmsRegisterOnce) {
  // A separate empty table, so that registrations made elsewhere cannot affect the result.
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterRotateAttackArms, arms));
}

}  // namespace
