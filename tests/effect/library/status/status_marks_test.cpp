// Status marks: the cloud and bubble phases of CBatStatus at 60 frames a second, a bubble's
// sheet and rise, and what the marks and the rainbow mark start for a scale and for none.
#include <gtest/gtest.h>

#include "effect/billboard/sprite_billboards.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/status/status_marks.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Collector;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

constexpr int kPuffLayer = 2;
constexpr int kBubbleLayer = 5;
const D3DXVECTOR3 kUnit(2.0f, 0.0f, 4.0f);

using FxStatus = EffectLibraryTest;

TEST_F(FxStatus, CloudTriosUntilSevenTenthsThenBubblesUntilItEnds) {
  // The collector gathers quads from both layers across the whole run, so the totals can be
  // checked after the loop has ended.
  Collector<CBatStatus> seen({kPuffLayer, kBubbleLayer});
  // The pointer isn't kept: the cloud is found through the effect list, and its leaving that list
  // is what ends the loop.
  new CBatStatus(kUnit, 0xA032C832, 0x7832C832, kBubbleLayer);
  // This frame of no length isn't counted, so counted frame n ends at n / 60 s.
  seen.Frames(1, 0.0);
  int frames = 0;
  while (!ListedEffects<CBatStatus>().empty()) {
    // The limit of 120 frames, 2 s, keeps a cloud that never ends from hanging the test.
    ASSERT_LT(frames, 120);
    seen.Frames(1, 1.0 / 60.0);
    ++frames;
    if (frames == 42) {  // 0.7 s
      EXPECT_EQ(seen.Of<CBillboard>(kPuffLayer).size(), 17u * 3);
      EXPECT_TRUE(seen.Of<CBBSprite>(kBubbleLayer).empty());
    }
  }
  EXPECT_EQ(frames, 72);  // 1.2 s
  EXPECT_EQ(seen.Of<CBillboard>(kPuffLayer).size(), 17u * 3);
  const std::vector<CBBSprite*> bubbles = seen.Of<CBBSprite>(kBubbleLayer);
  // Boundaries 0.04 s apart give 30 in 1.2 s. The first 17, up to 0.68 s, make puff trios, and the
  // 13 from 0.72 s to 1.2 s make one bubble each.
  EXPECT_EQ(bubbles.size(), 13u);
  for (const CBillboard* puff : seen.Of<CBillboard>(kPuffLayer)) {
    EXPECT_EQ(puff->desc.color, 0xA032C832u);
    // The lowest point of the shell is 5 - 3 = 2 above the unit.
    EXPECT_GE(puff->desc.position.y, kUnit.y + 2.0f);  // a shell of radius 1 to 3, 5 above
  }
  for (const CBBSprite* bubble : bubbles) {
    EXPECT_EQ(bubble->desc.color, 0x7832C832u);
    EXPECT_FALSE(bubble->depthTest);
    EXPECT_EQ(bubble->sheet.mode, SSpriteSheet::kHoldLast);
    EXPECT_EQ(bubble->sheet.frameCount, 4u);
    EXPECT_EQ(bubble->sheet.columns, 2u);
    // Two columns share the texture's width, so a cell is 1 / 2 wide, and four frames fill two
    // rows.
    EXPECT_FLOAT_EQ(bubble->sheet.cellWidth, 0.5f);
    EXPECT_DOUBLE_EQ(bubble->life, 1.0);
    // The track's a holds the end point, not an offset, so the start height is subtracted. The x
    // of both ends is the same: the bubble doesn't drift along that axis.
    const float rise = bubble->positionTrack.a[1] - bubble->desc.position.y;
    EXPECT_GE(rise, 1.5f);
    EXPECT_LE(rise, 2.5f);
    EXPECT_FLOAT_EQ(bubble->positionTrack.a[0], bubble->desc.position.x);
  }
}

TEST_F(FxStatus, AMarkOfScaleZeroHasNoSmokeAndOfScaleSixASmokeTwoAbove) {
  SpawnStatusMark(kUnit, 0xA0C83232, 0.0f, 0.0f, 0x78C83232, kBubbleLayer);
  EXPECT_TRUE(ListedEffects<CSmoke>().empty());
  ASSERT_EQ(ListedEffects<CBatStatus>().size(), 1u);

  // The first mark has to be cleared away so that the list holds only what the second one starts.
  effect_test::ResetEffectEngine();
  SpawnStatusMark(kUnit, 0xA0C83232, 2.0f, 6.0f, 0x78C83232, kBubbleLayer);
  const std::vector<CSmoke*> smoke = ListedEffects<CSmoke>();
  ASSERT_EQ(smoke.size(), 1u);
  EXPECT_EQ(smoke[0]->position, kUnit + D3DXVECTOR3(0.0f, 2.0f, 0.0f));
  // The two sizes passed differ, 2 and 6, so swapping them on the way to the smoke would fail
  // here.
  EXPECT_FLOAT_EQ(smoke[0]->puff_size_factor, 2.0f);
  EXPECT_FLOAT_EQ(smoke[0]->scale, 6.0f);
  EXPECT_DOUBLE_EQ(smoke[0]->elapsed, 0.2);
  EXPECT_DOUBLE_EQ(smoke[0]->emit_interval, 0.012);
}

TEST_F(FxStatus, RainbowMarkMakesFiveCloudsInItsColoursAndABlackSmoke) {
  SpawnStatusMarkRainbow(kUnit, 3.0f);
  const std::vector<CBatStatus*> clouds = ListedEffects<CBatStatus>();
  ASSERT_EQ(clouds.size(), 5u);
  const uint32_t bubbles[] = {0x7832C832, 0x78C86496, 0x78C86432, 0x5AFFFFFF, 0x78C83232};
  for (size_t i = 0; i < clouds.size(); ++i) {
    EXPECT_EQ(clouds[i]->bubble_color, bubbles[i]) << i;
    EXPECT_EQ(clouds[i]->bubble_layer, kBubbleLayer);
  }
  const std::vector<CSmoke*> smoke = ListedEffects<CSmoke>();
  // Each of the five clouds brings a smoke, and the black one is added last, which is why it is
  // read from the back of the list.
  ASSERT_EQ(smoke.size(), 6u);
  EXPECT_EQ(smoke.back()->color, 0x78000000u);

  effect_test::ResetEffectEngine();
  // A scale of zero drops all six smokes, the black one included, but keeps the five clouds.
  SpawnStatusMarkRainbow(kUnit, 0.0f);
  EXPECT_EQ(ListedEffects<CBatStatus>().size(), 5u);
  EXPECT_TRUE(ListedEffects<CSmoke>().empty());
}

}  // namespace
