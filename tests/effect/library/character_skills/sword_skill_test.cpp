// The sword skill: a long first frame makes every slash and its streaks, the slash length's
// sign mirrors the ground marks, the lightning comes once at 0.1 s, and the effect ends at 0.6 s.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/library/character_skills/sword_skill.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::RunFrames;

using FxSwordSkill = effect_census::EffectLibraryDeviceTest;

// The y of 0 lets bolt heights be compared without an offset, while x and z are nonzero so that a
// lost origin shows.
const D3DXVECTOR3 kAttacker(1.0f, 0.0f, 1.0f);

// The flat ground marks, glow and ring per slash, apart from the rising streaks.
std::vector<CPrimitive*> GroundMarks() {
  std::vector<CPrimitive*> marks;
  for (CPrimitive* quad : Billboards<CPrimitive>(5)) {
    // Streaks turn to the camera around an axis and the flat marks do not. The list keeps its
    // order, so one slash gives marks[0] and marks[1].
    if (!quad->faceCameraAroundAxis) marks.push_back(quad);
  }
  return marks;
}

TEST_F(FxSwordSkill, ALongFirstFrameMakesAllThreeSlashesAndSeventeenStreaks) {
  auto* skill = new CSwordSkill(kAttacker, 4.0f, 6.0f, 0.0f, false);
  // The clock is set by hand before Update, so one 0.35 s frame has to catch up on three slashes
  // at two marks each.
  skill->elapsed = 0.35;
  EXPECT_TRUE(skill->Update(0.35));
  EXPECT_EQ(skill->slash_count, 3u);
  EXPECT_EQ(ListedEffects<CEffectModel>().size(), 3u);
  EXPECT_EQ(GroundMarks().size(), 6u);
  EXPECT_EQ(Billboards<CPrimitive>(5).size() - GroundMarks().size(), 17u);
  EXPECT_TRUE(ListedEffects<CLightningVolt>().empty());
  skill->elapsed = 0.5;
  // Time passes but no fourth slash is made. The skill then ends at 0.6 s.
  EXPECT_TRUE(skill->Update(0.15));
  EXPECT_EQ(ListedEffects<CEffectModel>().size(), 3u);
  skill->elapsed = 0.6;
  EXPECT_FALSE(skill->Update(0.1));
}

TEST_F(FxSwordSkill, SlashLengthFollowsTheScaleMinusTwoAndTheYaw) {
  const struct {
    float scale;
    float yaw;
    D3DXVECTOR3 centre;
  } cases[] = {
      {4.0f, 0.0f, {1.0f, 0.0f, 5.0f}},
      {2.0f, 1.5707964f, {3.0f, 0.0f, 1.0f}},
      {1.0f, 0.0f, {1.0f, 0.0f, 2.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    effect_test::ResetEffectEngine();
    auto* skill = new CSwordSkill(kAttacker, c.scale, 1.5f * c.scale, c.yaw, false);
    skill->elapsed = 0.1;
    skill->Update(0.1);
    const std::vector<CPrimitive*> marks = GroundMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0]->desc.position.x, c.centre.x, 1e-5f);
    EXPECT_NEAR(marks[0]->desc.position.z, c.centre.z, 1e-5f);
    // The length is signed: scale 4 gives 3, scale 2 gives 0 and scale 1 gives -1.5, which mirrors
    // the mark. Taking an absolute value would break the last case.
    EXPECT_FLOAT_EQ(marks[0]->desc.height, 1.5f * (c.scale - 2.0f));
    EXPECT_FLOAT_EQ(marks[1]->sizeTrack.a[1], 1.2f * (c.scale - 2.0f));
    EXPECT_FLOAT_EQ(marks[0]->desc.rotation, c.yaw);
    const std::vector<CEffectModel*> sheets = ListedEffects<CEffectModel>();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_FLOAT_EQ(sheets[0]->start.scale.z, c.scale - 2.0f);
  }
}

TEST_F(FxSwordSkill, LightningSpansTheSlashOnceAtATenth) {
  new CSwordSkill(kAttacker, 2.0f, 5.0f, 0.0f, true);
  RunFrames(1, 0.0);
  // Seven frames reach about 0.117 s, just past the lightning's 0.1 s.
  RunFrames(7, 1.0 / 60.0);
  const std::vector<CLightningVolt*> bolts = ListedEffects<CLightningVolt>();
  ASSERT_EQ(bolts.size(), 3u);
  for (size_t i = 0; i < bolts.size(); ++i) {
    // The ends lie 1.4 either side of the slash's centre at 2 ahead. The middles rise in steps of
    // 0.3 of the height 5: 1.5, 3 and 4.5.
    EXPECT_FLOAT_EQ(bolts[i]->a.z, kAttacker.z + 0.6f);
    EXPECT_FLOAT_EQ(bolts[i]->c.z, kAttacker.z + 3.4f);
    EXPECT_FLOAT_EQ(bolts[i]->b.y, 0.3f * static_cast<float>(i + 1) * 5.0f);
    EXPECT_TRUE(bolts[i]->taper);
  }
  // Six more frames pass 0.2 s, and the count of three shows that the bolts are not made again.
  RunFrames(6, 1.0 / 60.0);
  EXPECT_EQ(ListedEffects<CLightningVolt>().size(), 3u);
}

}  // namespace
