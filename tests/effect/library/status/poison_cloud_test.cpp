// The poison cloud's two phases decided by the frame's elapsed, its end, the dark cloud under
// the purple one, and the bubble field's disc, stagger, count limit and smoke columns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_list.h"
#include "effect/library/library_arms.h"
#include "effect/library/status/poison_cloud.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// All three coordinates are non-zero and differ from one another, so a position built from the
// wrong axis or without the start point shows up in the checks.
const D3DXVECTOR3 kAt(1.0f, 0.5f, -2.0f);

using FxPoisonCloud = EffectLibraryTest;

// The cast picks the bubbles out of a layer that other quads share, so a count of 0 means no
// bubbles, not an empty layer.
size_t BubblesOn(int layer) {
  size_t count = 0;
  for (CBillboard* quad : Billboards(layer)) count += dynamic_cast<CBBSprite*>(quad) != nullptr ? 1 : 0;
  return count;
}

TEST_F(FxPoisonCloud, AFrameEndingPastTheSmokePhaseMakesEveryBoundaryABubble) {
  CBatPoison cloud(kAt, 0xA032C832, 0x7832C832, 5, 1.0f, 0.6f);
  // The phase is chosen once per frame from the elapsed time at its end. Boundaries 0.04 s apart
  // fit 17 times into 0.7 s (17 * 0.04 = 0.68), and all 17 make bubbles although the earlier ones
  // lie inside the smoke phase.
  EXPECT_TRUE(UpdateAt(cloud, 0.7, 0.7));
  EXPECT_EQ(BubblesOn(5), 17u);
  EXPECT_TRUE(Billboards(2).empty()) << "no smoke";
  for (CBillboard* bubble : Billboards(5)) {
    EXPECT_EQ(bubble->desc.color, 0x7832C832u);
    EXPECT_FALSE(bubble->depthTest);
  }
  EXPECT_FALSE(UpdateAt(cloud, 1.2, 0.5)) << "the cloud ends at 1.2 s";
}

TEST_F(FxPoisonCloud, SmokePhaseThrowsPuffTriosOnly) {
  CBatPoison cloud(kAt, 0xA032C832, 0x7832C832, 5, 1.0f, 0.6f);
  EXPECT_TRUE(UpdateAt(cloud, 0.0, 0.0));
  EXPECT_TRUE(UpdateAt(cloud, 0.2, 0.2));
  // Both frames together cross 0.2 / 0.04 = 5 boundaries with three puffs each. The puffs are on
  // layer 2 although the cloud was given layer 5, which its bubbles use.
  EXPECT_EQ(Billboards(2).size(), 5u * 3u);
  EXPECT_EQ(BubblesOn(5), 0u);
}

TEST_F(FxPoisonCloud, DarkCloudLiesUnderThePurpleOne) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 583;
  request.position = kAt;
  request.scale = 3.0f;
  // Dispatch returns null here, so the two clouds have to be read from the effect list. Their
  // order there matters to the checks below: the dark one on layer 2 is listed first.
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<CBatPoison*> clouds = ListedEffects<CBatPoison>();
  ASSERT_EQ(clouds.size(), 2u);
  EXPECT_EQ(clouds[0]->layer, 2);
  EXPECT_EQ(clouds[0]->smokeColour, 0xA0000000u);
  EXPECT_EQ(clouds[1]->layer, 5);
  EXPECT_EQ(clouds[1]->bubbleColour, 0x78643296u);
  // The size is a third of the request's scale: 3 / 3 = 1.
  EXPECT_EQ(clouds[1]->size, 1.0f);
}

TEST_F(FxPoisonCloud, BubbleFieldFillsItsDiscLaterOnesLateAndHoldsItsCount) {
  const float z = 3.0f;
  // A million is far over the limit, so the number made must be the limit and not the number asked
  // for.
  SpawnPoisonBubbles(kAt, 0xA032C832, z, 1000000);
  std::vector<CBillboard*> bubbles;
  for (CBillboard* quad : Billboards(5)) {
    if (dynamic_cast<CBBSprite*>(quad) != nullptr) bubbles.push_back(quad);
  }
  ASSERT_EQ(bubbles.size(), static_cast<size_t>(kMostPoisonBubbles));
  for (size_t i = 0; i < bubbles.size(); ++i) {
    const D3DXVECTOR3 p = bubbles[i]->desc.position;
    const float r = std::hypot(p.x - kAt.x, p.z - kAt.z);
    // The square root gives each bubble an equal share of the disc's area instead of crowding the
    // centre. Bubble 15 stands at sqrt(15 / 60) * 4 = 2 and, by the next check, starts at -0.3, so
    // it waits 0.3 s.
    EXPECT_NEAR(r, std::sqrt(static_cast<float>(i) / 60.0f) * 4.0f, 1e-4f);
    EXPECT_DOUBLE_EQ(bubbles[i]->elapsed, -0.02 * static_cast<double>(i));
  }
  const std::vector<CSmoke*> columns = ListedEffects<CSmoke>();
  ASSERT_EQ(columns.size(), 4u);
  const float heights[4] = {0.15f * z, 0.2f * z, 0.25f * z, 0.25f * z};
  for (size_t i = 0; i < 4; ++i) {
    // A positive start time means the columns begin already 0.4 s into their run, while the
    // bubbles' negative ones are delays.
    EXPECT_EQ(columns[i]->elapsed, 0.4);
    EXPECT_NEAR(columns[i]->position.y, kAt.y + heights[i], 1e-6f);
  }
}

TEST_F(FxPoisonCloud, NegativeBubbleCountMakesOnlyTheSmoke) {
  SpawnPoisonBubbles(kAt, 0xA032C832, 1.0f, -5);
  EXPECT_EQ(BubblesOn(5), 0u);
  // The smoke columns don't depend on the bubble count, so all four remain.
  EXPECT_EQ(ListedEffects<CSmoke>().size(), 4u);
}

TEST_F(FxPoisonCloud, PoisonSlashOpensAboveThePointThenLaysThePoisonSmoke) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  // The log has to exist before the dispatch, because the sounds are started during that call.
  fx_test::sound_log_t sounds;
  SEffectRequest request;
  request.id = 395;
  request.position = kAt;
  request.scale = 2.0f;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"sb020", "sb023", "ef072", "ef807z", "ef098", "ef098"}));
  // The cloud of the poison smoke at k = 0.6 s + 2, the smoke column at the point.
  const std::vector<CBatPoison*> clouds = ListedEffects<CBatPoison>();
  ASSERT_EQ(clouds.size(), 1u);
  // With a scale of 2, k is 3.2 and the size 3.2 / 3, about 1.067.
  EXPECT_FLOAT_EQ(clouds[0]->size, (0.6f * 2.0f + 2.0f) / 3.0f);
  EXPECT_EQ(ListedEffects<CSmoke>().size(), 1u);
  // The slash's sparks wait for its second glow and stand 1.4 s above the point.
  size_t sparks = 0;
  for (const CBillboard* quad : Billboards(5)) {
    // Other quads of the slash share layer 5, so the sparks are recognised by their colour alone.
    if (quad->desc.color != 0xF0145014) continue;
    ++sparks;
    EXPECT_LE(quad->elapsed, -0.025);
    EXPECT_FLOAT_EQ(quad->desc.position.y, kAt.y + 2.8f);
  }
  EXPECT_EQ(sparks, 12u);
}

}  // namespace
