// The fortune: three in turn, columns only from the first update, sparkles per crossed 0.02 s
// until 0.4 s with their saturating colour channels, and the end once every piece has run out;
// the star burst's crosses starting transparent and flying towards the viewer.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/large_spells/fortune.h"
#include "effect/resources/billboard_view.h"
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

class FxFortune : public fx_test::SkillEffectTest {};

size_t Columns() { return Billboards<CPrimitive>(5).size(); }
size_t Sparkles() { return Billboards(5).size() - Columns(); }

TEST_F(FxFortune, ThreeFortunesInTurnWithTheirColours) {
  Dispatch(726, kAt, 2.0f);
  const std::vector<CFortune*> fortunes = ListedEffects<CFortune>();
  ASSERT_EQ(fortunes.size(), 3u);
  const struct {
    uint32_t from, to;
    double elapsed;
  } rows[] = {{0x50C83232, 0x50969632, 0.0}, {0x503232C8, 0x50C83232, -0.3}, {0x50969632, 0x503232C8, -0.6}};
  for (const auto& row : rows) {
    bool found = false;
    for (const CFortune* fortune : fortunes) {
      if (fortune->colourFrom != row.from) continue;
      found = true;
      EXPECT_EQ(fortune->colourTo, row.to);
      EXPECT_EQ(fortune->elapsed, row.elapsed);
      EXPECT_EQ(fortune->duration, 0.8);
      EXPECT_EQ(fortune->size, 2.0f);
      EXPECT_FALSE(fortune->started);
    }
    EXPECT_TRUE(found) << std::hex << row.from;
  }
  // Nothing shows until a fortune's first update.
  EXPECT_EQ(Billboards(5).size(), 0u);
}

TEST_F(FxFortune, ColumnsOnFirstUpdateThenSparklesPerInterval) {
  fx_test::sound_log_t sounds;
  CFortune* fortune = new CFortune(kAt, 0x50C80000, 0x50FF0000, 0.8, 4.0f);
  EXPECT_TRUE(UpdateAt(*fortune, 0.0, 0.0));
  EXPECT_EQ(Columns(), 2u);
  EXPECT_EQ(Sparkles(), 0u);
  EXPECT_EQ(sounds.Names(), std::vector<std::string>{"ef107"});
  EXPECT_TRUE(UpdateAt(*fortune, 0.1, 0.1));
  EXPECT_EQ(Sparkles(), 5u);
  EXPECT_TRUE(UpdateAt(*fortune, 0.5, 0.4));
  EXPECT_EQ(Sparkles(), 5u);
  EXPECT_EQ(Columns(), 2u);
  for (const CBillboard* sparkle : Billboards(5)) {
    if (dynamic_cast<const CPrimitive*>(sparkle) != nullptr) continue;
    EXPECT_EQ(sparkle->desc.color >> 24, 0xC8u);
    // Brightened by 0.3: red saturates whatever the mix, green and blue come up from 0 to 77.
    EXPECT_EQ(sparkle->desc.color & 0x00FFFFFFu, 0x00FF4D4Du);
    EXPECT_TRUE(sparkle->depthTest);
  }
  delete fortune;
}

TEST_F(FxFortune, EndsOnceItsLastPieceHasRunOut) {
  CFortune* fortune = new CFortune(kAt, 0x50C83232, 0x50969632, 0.8, 4.0f);
  EXPECT_TRUE(UpdateAt(*fortune, 0.0, 0.0));
  EXPECT_TRUE(UpdateAt(*fortune, 0.4, 0.4));
  EXPECT_TRUE(UpdateAt(*fortune, 1.0, 0.6));
  // The last sparkle starts at 0.4 and lives at most 1.8 s.
  EXPECT_FALSE(UpdateAt(*fortune, 2.2, 1.2));
  delete fortune;
}

TEST(FxSparkleChannel, SaturatesAndRounds) {
  const struct {
    float value;
    uint32_t byte;
  } rows[] = {{1.3f, 255}, {1.0f, 255}, {0.0f, 0}, {-0.2f, 0}, {0.5f, 128}, {0.999f, 255}, {0.001f, 0}};
  for (const auto& row : rows) EXPECT_EQ(SparkleChannel(row.value), row.byte) << row.value;
}

TEST_F(FxFortune, StarBurstCrossesStartClearAndFlyTowardsTheViewer) {
  fx_test::sound_log_t sounds;
  GetBillboardView().direction = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
  Dispatch(590, kAt, 2.0f);
  const std::vector<CBBAfter*> crosses = Billboards<CBBAfter>(5);
  ASSERT_EQ(crosses.size(), 32u);
  for (const CBBAfter* cross : crosses) {
    EXPECT_EQ(cross->desc.color, 0x00FFFFFFu);
    // The eye looks along +z, so every cross ends on the eye's side of the point.
    EXPECT_LE(cross->positionTrack.a[2], kAt.z + 1e-5f);
    EXPECT_DOUBLE_EQ(cross->afterImageLife, cross->life / 3.0);
  }
  ASSERT_EQ(sounds.calls.size(), 2u);
  EXPECT_EQ(sounds.calls[1].first, "se070");
  EXPECT_EQ(sounds.calls[1].second, 0.08);
}

TEST_F(FxFortune, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterFortuneArms, arms));
}

}  // namespace
