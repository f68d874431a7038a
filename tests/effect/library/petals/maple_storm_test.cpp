// The maple storm: the fire pillar at size 6 under it, and a hundred leaves that fall from above
// the centre to the point mirrored through it, 12 lower.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/petals/maple_storm.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(3.0f, 0.0f, 1.0f);

class FxMapleStorm : public fx_test::SkillEffectTest {};

// Picks the leaves out of everything on layer 3. Their life varies by a tenth around 0.7 s, and
// quads aligned to an axis are left out because they are not leaves.
std::vector<CPrimitive*> Leaves() {
  std::vector<CPrimitive*> leaves;
  for (CPrimitive* quad : effect_census::Billboards<CPrimitive>(3)) {
    if (quad->life >= 0.63 && quad->life < 0.77 && !quad->alignToAxis) leaves.push_back(quad);
  }
  return leaves;
}

TEST_F(FxMapleStorm, OpensWithTheFirePillarAndDropsAHundredLeaves) {
  // The scale passed is 0, yet the sizes below are those of size 6, so this id does not take its
  // size from the request.
  Dispatch(595, kAt, 0.0f);
  EXPECT_EQ(fx_test::OfLifetime<CEffectModel>(0.7).size(), 5u);
  const std::vector<CFireStorm*> storms = ListedEffects<CFireStorm>();
  ASSERT_EQ(storms.size(), 1u);
  EXPECT_FLOAT_EQ(storms[0]->scale, 6.0f / 5.0f);
  const std::vector<CPrimitive*> leaves = Leaves();
  ASSERT_EQ(leaves.size(), 100u);
  for (size_t j = 0; j < leaves.size(); ++j) {
    SCOPED_TRACE(j);
    const CPrimitive& leaf = *leaves[j];
    const D3DXVECTOR3 o = leaf.desc.position - kAt;
    EXPECT_EQ(leaf.desc.color, j % 2 == 0 ? 0xC8FFFFFFu : 0xFFC83232u);
    EXPECT_EQ(leaf.positionTrack.a[1], kAt.y + 12.0f);
    // A leaf ends on the opposite side of the centre: with an offset of 2 from kAt.x = 3 it starts
    // at 5 and ends at 1.
    EXPECT_FLOAT_EQ(leaf.positionTrack.b[0], kAt.x - o.x);
    EXPECT_FLOAT_EQ(leaf.positionTrack.b[1], kAt.y - (o.y + 12.0f));
    // The leaves start 5 ms apart, the last one after 0.495 s.
    EXPECT_EQ(leaf.elapsed, -0.005 * static_cast<double>(j));
    EXPECT_GE(leaf.desc.width, 6.0f * 0.075f);
    // The widths vary by a quarter around a tenth of the size, from 0.45 to 0.75.
    EXPECT_LE(leaf.desc.width, 6.0f * 0.125f);
  }
}

TEST_F(FxMapleStorm, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterMapleStormArms, arms));
}

}  // namespace
