// The beam skill: the launch (scale 0 taken as 6, the spark trail, smoke only for 626), the
// streaks and ring pairs counted per crossed interval, the rings marching outward in pairs of a
// thick and a thin one, and the end with the tenth pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/character_skills/azusa_skill.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
const D3DXVECTOR3 kAlongX(1.0f, 0.0f, 0.0f);

class FxAzusaSkill : public fx_test::SkillEffectTest {};

// Compares the whole colour value, alpha included, so two effects that differ only in their alpha
// byte are counted apart.
size_t OfColour(const std::vector<CBillboard*>& quads, uint32_t colour) {
  size_t count = 0;
  for (const CBillboard* quad : quads) count += quad->desc.color == colour ? 1 : 0;
  return count;
}

// Recognises streaks by their colour alone; a change to the beam's streak colour would make this
// count drop to zero rather than fail to compile.
size_t Streaks() {
  size_t count = 0;
  for (const CPrimitive* streak : Billboards<CPrimitive>(5)) count += streak->desc.color == 0x78C86432u ? 1 : 0;
  return count;
}

TEST_F(FxAzusaSkill, LaunchLaysTheTrailAndSmokeOnlyForTheHeavyForm) {
  // The length column is five times the scale: 2 gives 10 and 1 gives 5, while 0 is replaced by 6
  // and gives 30.
  const struct {
    int32_t id;
    float scale;
    float length;
    size_t puffs;
  } rows[] = {{556, 0.0f, 30.0f, 0}, {626, 2.0f, 10.0f, 32}, {556, 1.0f, 5.0f, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Each row counts everything in the engine, so what the row before spawned has to be gone
    // first.
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    Dispatch(row.id, kAt, row.scale, 0.0f, 1.5707964f);
    const std::vector<CAzusaSkill7*> beams = ListedEffects<CAzusaSkill7>();
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0]->length, row.length);
    // A facing of a quarter turn points the beam along +x. The tolerance is needed because the
    // float 1.5707964 is not exactly half of pi, which leaves a tiny remainder in z.
    EXPECT_NEAR(beams[0]->direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(beams[0]->direction.z, 0.0f, 1e-6f);
    EXPECT_EQ(OfColour(Billboards(5), 0xC8C83232u), 256u);
    EXPECT_EQ(OfColour(Billboards(5), 0xC8C85032u), row.puffs);
    EXPECT_EQ(fx_test::OfLifetime<CEffectModel>(0.56).size(), 1u);
    EXPECT_EQ(sounds.calls.size(), 6u);
  }
}

TEST_F(FxAzusaSkill, StreaksAndRingPairsFollowTheCrossedIntervals) {
  CAzusaSkill7* beam = new CAzusaSkill7(kAt, kAlongX, 10.0f);
  // An update at time zero crosses no interval, so neither a streak nor a ring pair may appear
  // yet.
  EXPECT_TRUE(UpdateAt(*beam, 0.0, 0.0));
  EXPECT_EQ(Streaks(), 0u);
  EXPECT_EQ(beam->ringCount, 0);
  // One step of 0.05 s covers two whole ring intervals of 0.02 s, hence two pairs and four ring
  // models; the remaining 0.01 s is not enough for a third. The five streaks fit one per 0.01 s.
  EXPECT_TRUE(UpdateAt(*beam, 0.05, 0.05));
  EXPECT_EQ(Streaks(), 5u);
  EXPECT_EQ(beam->ringCount, 2);
  EXPECT_EQ(fx_test::OfLifetime<CEffectModel>(0.4).size(), 4u);
  // UpdateAt does not free the beam, whatever it returns, so the test owns it and deletes it.
  delete beam;
}

TEST_F(FxAzusaSkill, RingsMarchOutwardThickThenThin) {
  CAzusaSkill7* beam = new CAzusaSkill7(kAt, kAlongX, 10.0f);
  // The extra 1e-9 puts each frame just past its multiple of 0.02, so rounding can't push a ring
  // pair into the next frame. Nine frames stop at 0.18 s, one pair short of the end.
  for (int frame = 1; frame <= 9; ++frame) EXPECT_TRUE(UpdateAt(*beam, 0.02 * frame + 1e-9, 0.02));
  const std::vector<CEffectModel*> rings = fx_test::OfLifetime<CEffectModel>(0.4);
  ASSERT_EQ(rings.size(), 18u);
  std::vector<float> thick, thin;
  for (const CEffectModel* ring : rings) {
    // Each ring slides back by 0.4 of the beam to its centre.
    const float centre = ring->start.position.x - 4.0f - kAt.x;
    (ring->start.scale.x == 0.2f * 10.0f * 0.7f ? thick : thin).push_back(centre);
    // A thick ring has scale 0.2 x 10 x 0.7 = 1.4 and a thin one half of that, 0.7. The sorting
    // compares floats exactly, so the expression must stay in the same form as the effect's own
    // product.
    if (ring->start.scale.x != 0.2f * 10.0f * 0.7f) { EXPECT_FLOAT_EQ(ring->start.scale.x, 0.2f * 10.0f * 0.35f); }
  }
  ASSERT_EQ(thick.size(), 9u);
  ASSERT_EQ(thin.size(), 9u);
  // Sorted so that the check does not depend on the order in which the rings are listed. Nine
  // centres from 2 to 10 fit a step of 1, a tenth of the beam's length.
  std::sort(thick.begin(), thick.end());
  EXPECT_NEAR(thick.front(), 2.0f, 1e-4f);
  EXPECT_NEAR(thick.back(), 10.0f, 1e-4f);
  // The tenth pair comes at 0.2 s, and the same update that makes it returns false.
  EXPECT_FALSE(UpdateAt(*beam, 0.2 + 1e-9, 0.02));
  EXPECT_EQ(beam->ringCount, 10);
  delete beam;
}

TEST_F(FxAzusaSkill, LongFrameEndsWithTheTenthPair) {
  CAzusaSkill7* beam = new CAzusaSkill7(kAt, kAlongX, 10.0f);
  // Half a second would cross 25 ring intervals, but the update must stop at ten pairs, which are
  // 20 ring models.
  EXPECT_FALSE(UpdateAt(*beam, 0.5, 0.5));
  EXPECT_EQ(beam->ringCount, 10);
  EXPECT_EQ(fx_test::OfLifetime<CEffectModel>(0.4).size(), 20u);
  delete beam;
}

TEST_F(FxAzusaSkill, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterAzusaSkillArms, arms));
}

}  // namespace
