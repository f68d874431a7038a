// The critical hit strikes in the updates that reach 0.01 s and 0.15 s, the second slash larger
// than the first, and ends with its second strike, also when one update spans both.
#include <gtest/gtest.h>

#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/effect_update.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/hits/critical_hit.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// The slashes: layer-5 quads over the slash window of "recite_0", in the order made.
std::vector<CPrimitive*> Slashes() {
  std::vector<CPrimitive*> slashes;
  for (CPrimitive* quad : Billboards<CPrimitive>(5)) {
    if (quad->desc.uv[0] == 0.6f && quad->desc.uv[1] == 0.1f) slashes.push_back(quad);
  }
  return slashes;
}

using FxCrushCriticalHit = EffectLibraryTest;

TEST_F(FxCrushCriticalHit, StrikesInTheFramesReachingTheirTimes) {
  auto* hit = new CCriticalHit(kAt, 1.0f, 0x7864B4DC, 0xA06464C8);
  hit->flags |= kEffectKeepOnFinish;
  EXPECT_EQ(ListedEffects<CConcentrate>().size(), 1u);
  const double dt = 1.0 / 64.0;  // exact, so the times land clear of the strikes
  std::vector<int> strikeFrames;
  for (int frame = 0; frame < 12 && (hit->flags & kEffectListed) != 0; ++frame) {
    const int before = hit->strike_count;
    UpdateEffects(dt);  // the first update of an effect gets a step of 0
    if (hit->strike_count != before) strikeFrames.push_back(frame);
  }
  EXPECT_EQ(strikeFrames, (std::vector<int>{1, 10}));  // at 1/64 s and 10/64 s
  EXPECT_EQ(hit->flags & kEffectListed, 0u);  // ended with the second
  const std::vector<CPrimitive*> slashes = Slashes();
  ASSERT_EQ(slashes.size(), 2u);
  EXPECT_GE(slashes[0]->sizeTrack.a[0], 0.9f * 45.0f);
  EXPECT_LE(slashes[0]->sizeTrack.a[0], 1.1f * 45.0f);
  EXPECT_GE(slashes[1]->sizeTrack.a[0], 0.9f * 54.0f);
  EXPECT_LE(slashes[1]->sizeTrack.a[0], 1.1f * 54.0f);
  for (const CPrimitive* slash : slashes) {
    EXPECT_TRUE(slash->alignToAxis);
    EXPECT_FALSE(slash->depthTest);
    EXPECT_EQ(slash->desc.color, 0x7864B4DCu);
  }
  delete hit;
}

TEST_F(FxCrushCriticalHit, AnUpdateSpanningBothStrikesMakesBothAndEnds) {
  auto* hit = new CCriticalHit(kAt, 1.0f, 0x78C83232, 0xA0C83232);
  EXPECT_TRUE(hit->Update(0.0));
  hit->elapsed = 0.2;
  EXPECT_FALSE(hit->Update(0.2));
  EXPECT_EQ(hit->strike_count, 2);
  EXPECT_EQ(Slashes().size(), 2u);
}

}  // namespace
