// Ice crystal fields: the nine crystals shattering one after another, their lean (turned or not),
// frost rings only with a frost factor, the tower's levels and delays, and the ring of id 414.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/ice/ice_crystal_field.h"
#include "effect/library/library_arms.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

// Plays a field, a tower and the ring of id 414 and checks models, frost rings and sounds straight
// after the start, with no update in between. The checks rest on the order of making: a cluster
// lays nine crystals, its centre first, and clusters or tower levels follow one another, so an
// index gives both cluster and place. A delay shows as a negative age on the crystals.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class FxIceCrystalField : public effect_census::EffectLibraryDeviceTest {};

std::vector<CEffectModel*> Crystals() { return ListedEffects<CEffectModel>(); }

TEST_F(FxIceCrystalField, NineCrystalsShatterOneAfterAnotherTheCentreLast) {
  EXPECT_EQ(PlayIceCrystalField(kAt, {0.5f, 0.0f, 0.0f, 1.0f, 4.0f, 0.3}), 0.8);
  const std::vector<CEffectModel*> crystals = Crystals();
  ASSERT_EQ(crystals.size(), 9u);
  for (size_t o = 0; o < 9; ++o) {
    // Lifetimes count down from the returned 0.8: the centre, o = 0, has 0.8 and the last outer
    // crystal, o = 8, has 0.72.
    EXPECT_DOUBLE_EQ(crystals[o]->lifetime, 0.8 - 0.01 * static_cast<double>(o));
    EXPECT_EQ(crystals[o]->scaleTrack.p[1], 12.0f);
    EXPECT_EQ(crystals[o]->elapsed, -0.3);
    EXPECT_TRUE(crystals[o]->upAligned);
  }
  EXPECT_EQ(crystals[0]->start.position, kAt);
  EXPECT_EQ(crystals[0]->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  // The second stands at +z and leans outwards, away from the centre.
  EXPECT_EQ(crystals[1]->start.position, kAt + D3DXVECTOR3(0.0f, 0.0f, 4.0f));
  EXPECT_GT(crystals[1]->axis.z, 0.0f);
  EXPECT_EQ(crystals[1]->axis.x, 0.0f);
  EXPECT_TRUE(Billboards<CPrimitive>(2).empty());  // no frost factor, no frost rings
}

TEST_F(FxIceCrystalField, ATurnSwirlsTheLeanButNotThePlaces) {
  PlayIceCrystalField(kAt, {0.5f, 0.9f, 0.78539819f, 1.0f, 4.0f, 0.0});
  const std::vector<CEffectModel*> crystals = Crystals();
  ASSERT_EQ(crystals.size(), 9u);
  EXPECT_EQ(crystals[1]->start.position, kAt + D3DXVECTOR3(0.0f, 0.0f, 4.0f));
  EXPECT_GT(std::fabs(crystals[1]->axis.x), 0.01f);
  // A turn of 45 degrees splits the lean evenly between x and z. Magnitudes are compared, so
  // either sense of turning passes.
  EXPECT_NEAR(std::fabs(crystals[1]->axis.x), std::fabs(crystals[1]->axis.z), 1e-6f);
  EXPECT_EQ(Billboards<CPrimitive>(2).size(), 36u);  // two pairs of frost rings per crystal
}

TEST_F(FxIceCrystalField, TheTowerStacksFiveLevelsATenthApart) {
  fx_test::sound_log_t sounds;
  PlayIceCrystalTower(kAt, 1.0f, 0.2);
  const std::vector<CEffectModel*> crystals = Crystals();
  ASSERT_EQ(crystals.size(), 45u);
  for (size_t n = 0; n < 45; ++n) {
    // Nine crystals to a level: n = 20 is level 2, at y 2 + 8 = 10, with a delay of 0.4 s and 12
    // high. The bottom level alone takes the 0.75, which makes 18.
    const int level = static_cast<int>(n / 9);
    EXPECT_EQ(crystals[n]->start.position.y, kAt.y + 4.0f * level) << n;
    EXPECT_DOUBLE_EQ(crystals[n]->elapsed, -(0.2 + 0.1 * level)) << n;
    EXPECT_EQ(crystals[n]->scaleTrack.p[1], 24.0f * (level == 0 ? 0.75f : 0.5f)) << n;
  }
  EXPECT_EQ(Billboards<CPrimitive>(2).size(), 20u);  // the tower's own frost rings only
  std::vector<double> shatter;
  for (const auto& call : sounds.calls) {
    if (call.first == "ef806" || call.first == "ef803") shatter.push_back(call.second);
  }
  // One pair of sounds serves the whole tower; comparing the full vectors fixes their number as
  // well as their times.
  EXPECT_EQ(shatter, (std::vector<double>{1.0, 1.0}));
}

TEST_F(FxIceCrystalField, TheRingOfId414SurroundsTheClusterWithEightSmallOnes) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  fx_test::sound_log_t sounds;
  SEffectRequest request;
  request.id = 414;
  request.position = kAt;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<CEffectModel*> crystals = Crystals();
  ASSERT_EQ(crystals.size(), 81u);
  for (size_t cluster = 1; cluster < 9; ++cluster) {
    // Entry 9 * cluster is that cluster's centre crystal. Cluster 0 stands in the middle, so the
    // loop starts at 1.
    const D3DXVECTOR3 centre = crystals[9 * cluster]->start.position - kAt;
    EXPECT_NEAR(std::sqrt(centre.x * centre.x + centre.z * centre.z), 10.0f, 1e-4f) << cluster;
  }
  size_t late = 0;
  for (const auto& call : sounds.calls) late += call.second == 0.8 ? 1 : 0;
  EXPECT_EQ(late, 9u * 2u + 4u);
}

}  // namespace
