// Fatal hits, crush dust and crush fields: the derived alphas, the streak pairs per long frame,
// the dust draws in order, the diamonds' cells and delays, and id 409 built from the same pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/crush/crush.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/crush/crush_fields.h"
#include "effect/library/hits/fatal_hit.h"
#include "effect/library/crush/impact_field_arms.h"
#include "effect/library/library_arms.h"
#include "effect/motion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxImpactFields : public effect_census::EffectLibraryTest {};

// The rising columns of the dust puffs: the only quads hung from their lower edge.
std::vector<CBillboard*> DustColumns() {
  std::vector<CBillboard*> columns;
  for (CBillboard* particle : Billboards(5)) {
    if (particle->desc.pivotY == 1.0f) columns.push_back(particle);
  }
  return columns;
}

// The ring takes half of the alpha. The burst and the streak divide by 5 first and then multiply
// by 4 and 3: 200 gives 100, 160 and 120. With an alpha of 4 the division already yields 0, so
// both vanish, whereas multiplying first would leave 3 and 2. The colour bits stay as they are.
TEST_F(FxImpactFields, FatalHitAlphasUseIntegerDivision) {
  struct row_t {
    uint32_t colour;
    fatal_hit_colours_t expected;
  } rows[] = {
      {0xC8C83232, {0x64C83232, 0xA0C83232, 0x78C83232}},
      {0x04969632, {0x02969632, 0x00969632, 0x00969632}},
      {0xFF000000, {0x7F000000, 0xCC000000, 0x99000000}},
  };
  for (const row_t& row : rows) {
    const fatal_hit_colours_t got = FatalHitColours(row.colour);
    EXPECT_EQ(got.ring, row.expected.ring) << std::hex << row.colour;
    EXPECT_EQ(got.burst, row.expected.burst) << std::hex << row.colour;
    EXPECT_EQ(got.streak, row.expected.streak) << std::hex << row.colour;
  }
}

TEST_F(FxImpactFields, FatalHitThrowsAPairPerBoundaryAndEndsWithTheThird) {
  auto* hit = new CFatalHit(kAt, 6.0f, 0x78C83232, -0.1f, 1.0f);
  // The first boundary lies between 0.03 s and 0.05 s, so this update throws nothing and the next
  // one throws a single pair.
  EXPECT_TRUE(UpdateAt(*hit, 0.03, 0.03));
  EXPECT_TRUE(Billboards(5).empty());
  EXPECT_TRUE(UpdateAt(*hit, 0.05, 0.02));
  std::vector<CBillboard*> streaks = Billboards(5);
  ASSERT_EQ(streaks.size(), 2u);
  std::vector<float> rotations = {streaks[0]->desc.rotation, streaks[1]->desc.rotation};
  // Sorting makes the check independent of which streak comes first. The two cross at a right
  // angle, pi/4 and 3pi/4, both turned by the hit's own -0.1.
  std::sort(rotations.begin(), rotations.end());
  EXPECT_FLOAT_EQ(rotations[0], 0.78539819f - 0.1f);
  EXPECT_FLOAT_EQ(rotations[1], 2.3561945f - 0.1f);
  EXPECT_FLOAT_EQ(streaks[0]->desc.height, 0.3f);
  EXPECT_EQ(streaks[0]->sizeTrack.a[0], 6.0f);
  EXPECT_FALSE(streaks[0]->depthTest);
  // One frame over five boundaries: only the two pairs still owed, then the end.
  EXPECT_FALSE(UpdateAt(*hit, 0.25, 0.2));
  // Two streaks from before plus two more pairs make six. The count of waves stops at 3, however
  // many boundaries a long frame crosses.
  EXPECT_EQ(Billboards(5).size(), 6u);
  EXPECT_EQ(hit->waves, 3);
  // The hit was updated by hand and its false result does not free it, so the test has to.
  delete hit;
}

TEST_F(FxImpactFields, CrushDustDrawsEachGrainInOrder) {
  fx_test::RunRandomOrderCase({"crush dust", [] { SpawnCrushDust(kAt, true, 2.0f, 9.0f, true, 0.3, -0.1); },
                               [](fx_test::random_order_t& r, const fx_test::made_t& made) {
                                 std::vector<CBillboard*> grains;
                                 // The grains are known by their ballistic motion; the three other
                                 // billboards of the puff move differently.
                                 for (CBillboard* particle : made.billboards) {
                                   if (particle->positionTrack.callback == MotionBallistic3) grains.push_back(particle);
                                 }
                                 ASSERT_EQ(grains.size(), 8u);
                                 ASSERT_EQ(made.billboards.size(), 11u);
                                 // All values come from one random stream, so these lines must
                                 // keep the order in which the dust draws them. One draw moved,
                                 // added or dropped would shift every value after it, in the later
                                 // grains too.
                                 for (CBillboard* grain : grains) {
                                   const float k = (r.Uniform() * 0.4f + 0.1f) * 2.0f;
                                   // The remainder runs from 0 to 114, so the alpha lies between
                                   // 140 and 254 and a grain is never faint at its start.
                                   const uint32_t alpha = r.U32() % 115u + 140u;
                                   const double life = 0.8 + 0.4 * r.Unit();
                                   const D3DXVECTOR3 v = r.UnitVector();
                                   const float m = 5.0f - 4.0f * r.Uniform();
                                   // With 9 as the spread, the sideways factor falls between 0.5
                                   // and 1, and the upward speed between 10 and 20.
                                   const float radius = (r.Uniform() + 1.0f) * 9.0f / 18.0f;
                                   const float up = (r.Uniform() * 20.0f + 20.0f) * 9.0f / 18.0f;
                                   EXPECT_EQ(grain->desc.width, k);
                                   EXPECT_EQ(grain->desc.color, (alpha << 24) | 0xC83232u);
                                   EXPECT_EQ(grain->life, life);
                                   EXPECT_EQ(grain->positionTrack.a[0], m * v.x * radius);
                                   EXPECT_EQ(grain->positionTrack.a[1], up + m * v.y);
                                   EXPECT_EQ(grain->positionTrack.a[2], m * v.z * radius);
                                   EXPECT_EQ(grain->positionTrack.b[1], -10.0f);
                                 }
                                 for (CBillboard* particle : made.billboards) {
                                   // The delay and the depth test reach all eleven billboards, not
                                   // just the grains.
                                   EXPECT_EQ(particle->elapsed, -0.1);
                                   EXPECT_TRUE(particle->depthTest);
                                 }
                               }});
}

// A diamond of radius r holds 2r(r - 1) + 1 cells: 13 for 3 and 25 for 4. A radius of zero or less
// lays nothing.
TEST_F(FxImpactFields, CrushGridLaysADiamondOfRowsStaggeredFromLowestZ) {
  struct row_t {
    int radius;
    size_t cells;
  } rows[] = {{-3, 0}, {0, 0}, {1, 1}, {3, 13}, {4, 25}};
  for (const row_t& row : rows) {
    // DustColumns() counts whatever is listed, so columns left from the row before would spoil the
    // count.
    effect_test::ResetEffectEngine();
    SpawnCrushGrid(kAt, row.radius, 10.0f, 0.0);
    EXPECT_EQ(DustColumns().size(), row.cells) << "radius " << row.radius;
  }
  effect_test::ResetEffectEngine();
  SpawnCrushGrid(kAt, 3, 10.0f, 0.0);
  for (const CBillboard* column : DustColumns()) {
    const float i = (column->desc.position.z - kAt.z) / 5.0f;
    const float j = (column->desc.position.x - kAt.x) / 5.0f;
    // Radius 3 counts the centre as the first ring, so cells lie at most two steps away.
    EXPECT_LE(std::fabs(i) + std::fabs(j), 2.0f);
    // Rows further along z start later: row i = 2 waits 0.04 s, while row i = 0 starts at once.
    EXPECT_NEAR(column->elapsed, -0.02 * i, 1e-12);  // the row i = -2 starts 0.04 s into its life
    EXPECT_FALSE(column->depthTest);
  }
}

TEST_F(FxImpactFields, CrushFieldsRaiseOneCrushPerCellShrinkingOutwards) {
  struct row_t {
    const char* name;
    // The cross takes a delay as its third argument, so a lambda without captures wraps it to fit
    // this pointer type.
    void (*play)(const D3DXVECTOR3&, float);
    size_t cells;
    float centreK;
    float ringK;  // at the outermost ring
  } rows[] = {
      {"cross", [](const D3DXVECTOR3& p, float s) { PlayCrushCross(p, s, 0.0); }, 5, 1.5f * 12.0f / 12.0f,
       12.0f / 12.0f},
      {"diamond", PlayCrushDiamond, 13, 1.5f * 1.2f, 0.5f * 1.2f},
      {"wide diamond", PlayCrushWideDiamond, 25, 2.0f, 0.5f},
  };
  // Only the largest and the smallest crush are compared with expected factors; the rings between
  // are covered by the cell count and by the proportions checked for each crush.
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    row.play(kAt, 12.0f);
    const std::vector<CCrush*> crushes = ListedEffects<CCrush>();
    ASSERT_EQ(crushes.size(), row.cells);
    float largest = 0.0f;
    float smallest = 1e9f;
    for (const CCrush* crush : crushes) {
      // A crush measures 2k by 4k by 2k and is sunk by k, so its factor can be read back from the
      // width. A factor of 1.5 gives 3 by 6 by 3.
      const float k = crush->size.x / 2.0f;
      EXPECT_EQ(crush->size.y, 4.0f * k);
      EXPECT_EQ(crush->position.y, kAt.y - k);
      largest = std::max(largest, k);
      smallest = std::min(smallest, k);
    }
    EXPECT_FLOAT_EQ(largest, row.centreK);
    EXPECT_FLOAT_EQ(smallest, row.ringK);
  }
}

// The 0.5 s delay is added to the stagger of the dust: row i = -1 starts at -0.48 and row i = 1 at
// -0.52, while all the crushes share -0.5.
TEST_F(FxImpactFields, CrushCrossDelaysItsCrushesAlikeAndOnlyItsDustByRow) {
  PlayCrushCross(kAt, 10.0f, 0.5);
  for (const CCrush* crush : ListedEffects<CCrush>()) EXPECT_EQ(crush->elapsed, -0.5);
  const std::vector<CBillboard*> columns = DustColumns();
  ASSERT_EQ(columns.size(), 5u);
  for (const CBillboard* column : columns) {
    const float i = (column->desc.position.z - kAt.z) / 5.0f;
    EXPECT_NEAR(column->elapsed, -0.02 * i - 0.5, 1e-12);
    EXPECT_TRUE(column->depthTest);
  }
}

// Holds plain copies of what was made, so the values survive the reset between the two runs. Each
// particle adds two vectors, its position and then its width, upward speed and life packed into
// one. Each crush likewise adds its position and its size to crushSizes.
struct made_snapshot_t {
  std::vector<D3DXVECTOR3> particles;
  std::vector<D3DXVECTOR3> crushSizes;
  std::vector<float> crushYaws;
};

made_snapshot_t Snapshot() {
  made_snapshot_t snapshot;
  for (const CBillboard* particle : fx_test::CollectMade().billboards) {
    snapshot.particles.push_back(particle->desc.position);
    snapshot.particles.push_back(
        D3DXVECTOR3(particle->desc.width, particle->positionTrack.a[1], static_cast<float>(particle->life)));
  }
  for (const CCrush* crush : ListedEffects<CCrush>()) {
    snapshot.crushSizes.push_back(crush->position);
    snapshot.crushSizes.push_back(crush->size);
    snapshot.crushYaws.push_back(crush->yaw);
  }
  return snapshot;
}

// Both runs start from the same seed, so they match exactly only if the dispatched effect makes
// the same draws in the same order as the two pieces called by hand.
TEST_F(FxImpactFields, TheCrushOfId409IsTheDustPuffAndOneCellCrush) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 409;
  request.position = kAt;
  request.scale = 6.0f;
  velkor::seed_global_random_engine(effect_census::kSeed);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const made_snapshot_t dispatched = Snapshot();

  // The first run's effects must be gone before the second, or the later snapshot would hold both.
  effect_test::ResetEffectEngine();
  velkor::seed_global_random_engine(effect_census::kSeed);
  SpawnCrushDust(kAt, true, 0.4f * 6.0f, 0.8f * 6.0f, false, 0.3, 0.0);
  // At scale 6 the crush factor is 1.25 * 6 / 12 = 0.625. It has to come after the dust, because
  // both draw from the same random stream.
  RaiseGroundCrush(kAt, kAt.y, 1.25f * 6.0f / 12.0f);
  const made_snapshot_t pieces = Snapshot();

  // Two entries stand for one crush, its position and its size. This also keeps the comparisons
  // below from passing on empty lists.
  ASSERT_EQ(dispatched.crushSizes.size(), 2u);
  EXPECT_EQ(dispatched.particles, pieces.particles);
  EXPECT_EQ(dispatched.crushSizes, pieces.crushSizes);
  EXPECT_EQ(dispatched.crushYaws, pieces.crushYaws);
}

TEST_F(FxImpactFields, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterImpactFieldArms, arms));
}

}  // namespace
