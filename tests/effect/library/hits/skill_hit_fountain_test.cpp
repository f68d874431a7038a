// The skill-hit fountain: which parts a frame makes from its truncated ticks, its progress capped
// at 0.35 s, its opening cones made once, and its end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/library/hits/skill_hit_fountain.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

const D3DXVECTOR3 kFoot(1.0f, 2.0f, 3.0f);

std::vector<CEffectModel*> ModelsLiving(double lifetime) {
  std::vector<CEffectModel*> found;
  for (CEffectModel* model : ListedEffects<CEffectModel>()) {
    if (model->lifetime == lifetime) found.push_back(model);
  }
  return found;
}

size_t BillboardsLiving(double lifetime) {
  size_t count = 0;
  for (CBillboard* b : Billboards(5)) count += b->life == lifetime ? 1 : 0;
  return count;
}

class FxSkillHitFountain : public effect_census::EffectLibraryDeviceTest {};

TEST_F(FxSkillHitFountain, LongFrameFrom0_3To0_5MakesThreeCappedRingsAndEnds) {
  auto fountain = std::make_unique<CSkillHit10>(kFoot, D3DXVECTOR3(0.0f, 1.0f, 0.0f), false, 1.0f);
  fountain->elapsed = 0.5;
  EXPECT_FALSE(fountain->Update(0.2));
  const std::vector<CEffectModel*> rings = ModelsLiving(0.37);
  ASSERT_EQ(rings.size(), 3u);
  const float reach = 12.0f;
  const float heights[] = {0.9f * (0.3f / 0.35f) * reach, 0.9f * reach, 0.9f * reach};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(rings[i]->position.y, kFoot.y + heights[i], 1e-4f);
  }
  // Capped at full progress, the last two rings do not widen.
  EXPECT_FLOAT_EQ(rings[2]->scaleTrack.p[0], 0.0f);
  EXPECT_GT(rings[0]->scaleTrack.p[0], 0.0f);
  EXPECT_EQ(BillboardsLiving(0.37), 3u);
  EXPECT_TRUE(ModelsLiving(0.29).empty());
  EXPECT_TRUE(ModelsLiving(0.42).empty());
}

TEST_F(FxSkillHitFountain, FirstTenthMakesOpeningConesTubeRingAndSparks) {
  auto fountain = std::make_unique<CSkillHit10>(kFoot, D3DXVECTOR3(0.0f, 1.0f, 0.0f), false, 0.5f);
  fountain->elapsed = 0.0;
  EXPECT_TRUE(fountain->Update(0.0));
  EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
  fountain->elapsed = 0.1;
  EXPECT_TRUE(fountain->Update(0.1));
  EXPECT_EQ(ModelsLiving(0.42).size(), 2u);
  EXPECT_EQ(ModelsLiving(0.37).size(), 1u);
  EXPECT_EQ(ModelsLiving(0.29).size(), 1u);
  // Two spark ticks of eight: the sparks are the only billboards that are not world quads.
  size_t sparks = 0;
  for (CBillboard* b : Billboards(5)) sparks += dynamic_cast<CPrimitive*>(b) == nullptr ? 1 : 0;
  EXPECT_EQ(sparks, 16u);
  // Opening cones come once.
  fountain->elapsed = 0.11;
  EXPECT_TRUE(fountain->Update(0.01));
  EXPECT_EQ(ModelsLiving(0.42).size(), 2u);
}

TEST_F(FxSkillHitFountain, TicksAcrossZeroAreTruncatedNotFloored) {
  auto fountain = std::make_unique<CSkillHit10>(kFoot, D3DXVECTOR3(0.0f, 1.0f, 0.0f), false, 1.0f);
  // From -0.05 to 0.005: -0.05 / 0.08 truncates to 0, so no ring cone and no tube, where a
  // floor would have counted one of each.
  fountain->elapsed = 0.005;
  EXPECT_TRUE(fountain->Update(0.055));
  EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
}

}  // namespace
