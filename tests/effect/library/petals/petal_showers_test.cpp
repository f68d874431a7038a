/*
 * Checks how petal showers are set up, by reading the fields of the CSakura effects just after
 * they are made; no time is advanced. Two of the tests send a request through a freshly filled arm
 * table and then look up the results in the effect list, while the third calls the spawn function
 * directly. Since that list is shared, each row of a table resets the engine first. Delays appear
 * as negative elapsed times throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/heal/area_healing.h"
#include "effect/library/petals/petal_showers.h"
#include "effect/library/petals/sakura.h"
#include "effect/motion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

using FxPetalShowers = EffectLibraryTest;

TEST_F(FxPetalShowers, EachShowerIdThrowsItsPetalsFromAboveThePointToItsHeight) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterPetalShowerArms, arms));
  const struct {
    int32_t id;
    const char* texture;
    uint32_t colour;
    float petal;  // per unit of scale
    // A value of 0 selects the default life of 2 seconds; other values are taken as they are. Both
    // cases are in the table.
    float life;   // the request's value
    double expected_life;
  } cases[] = {
      {714, "sakura", 0xD2FFFFFFu, 0.5f, 0.0f, 2.0},
      {715, "maple", 0xE1FFFFFFu, 0.8f, 3.0f, 3.0},
      {716, "ginkgo", 0xE1FFFFFFu, 0.7f, 0.0f, 2.0},
      {717, "plume", 0xD2FFFFFFu, 0.8f, 1.5f, 1.5},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = D3DXVECTOR3(1.0f, -2.0f, 3.0f);
    request.scale = 2.0f;
    request.param1 = SEffectParam::FromFloat(row.life);
    // The second parameter is the delay in seconds and comes back as an elapsed time of -0.25.
    request.param2 = SEffectParam::FromFloat(0.25f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CSakura*> made = ListedEffects<CSakura>();
    ASSERT_EQ(made.size(), 1u);
    const CSakura& shower = *made[0];
    EXPECT_EQ(shower.textureName, row.texture);
    EXPECT_EQ(shower.color, row.colour);
    // The size grows with the scale: 0.5 per unit at a scale of 2 gives petals of 1.0 for id 714.
    EXPECT_EQ(shower.petalSize, row.petal * 2.0f);
    // The centre lies 4 above the requested point, at -2 + 4 = 2, and the petals end at the
    // point's own height, -2.
    EXPECT_EQ(shower.center, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(shower.throwDistance, 20.0f);
    EXPECT_EQ(shower.petalTotal, 120);
    EXPECT_EQ(shower.endHeight, -2.0f);
    EXPECT_EQ(shower.petalLayer, 2);
    EXPECT_TRUE(shower.settles);
    // The life arrives as a float and is stored as a double. The exact comparison holds because
    // 1.5, 2 and 3 have exact values in both.
    EXPECT_EQ(shower.lifetime, row.expected_life);
    EXPECT_EQ(shower.elapsed, -0.25);
  }
}

TEST_F(FxPetalShowers, TheStrikeShowerKeepsFallingAndIgnoresItsSpareValue) {
  // The 77 is the spare value. It equals none of the other arguments, so it would show up if it
  // reached one of the fields checked below.
  CSakura* shower = SpawnPetalShower("sakura", D3DXVECTOR3(0.0f, 4.0f, 0.0f), 0.4f, 0xF0643296, 12.0f, 100,
                                     -1.0f, 5, 77, 1.5, 0.3);
  EXPECT_FALSE(shower->settles);
  EXPECT_EQ(shower->petalTotal, 100);
  EXPECT_EQ(shower->petalLayer, 5);
  EXPECT_EQ(shower->endHeight, -1.0f);
  EXPECT_EQ(shower->lifetime, 1.5);
  EXPECT_EQ(shower->elapsed, -0.3);
}

// Id 393 adds three leaf showers to one area healing, while 392 makes two showers and no area
// healing.
TEST_F(FxPetalShowers, LeafHealingsAddStaggeredLeafShowersSizedByTheScale) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterPetalShowerArms(arms));
  const struct {
    int32_t id;
    float scale;
    size_t healings;  // area healings
    std::vector<double> delays;
    // The counts fit 9 leaves per unit of scale for 393 and 13 for 392, cut to whole numbers: a
    // scale of 0.1 gives 0.9 and so 0 leaves. Even then the three showers are still made.
    int32_t total;
    // The spreads are written as products because they are compared exactly; multiplying in
    // another order could change the last bit.
    float spread;
    // With the height of 2 passed as the first parameter, 393 raises the centre by 0.7 of it and
    // 392 by all of it.
    float rise;  // of the centre, with a height of 2
  } cases[] = {
      {393, 2.0f, 1, {0.0, 0.2, 0.4}, 18, 1.4f * 0.9f * 2.0f, 1.4f},
      {393, 0.1f, 1, {0.0, 0.2, 0.4}, 0, 1.4f * 0.9f * 0.1f, 1.4f},
      {392, 2.0f, 0, {0.0, 0.2}, 26, 1.3f * 2.0f * 1.4f, 2.0f},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.id << " at " << row.scale);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = D3DXVECTOR3(1.0f, 3.0f, 0.0f);
    request.scale = row.scale;
    request.param1 = SEffectParam::FromFloat(2.0f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    EXPECT_EQ(ListedEffects<CAreaHealing>().size(), row.healings);
    std::vector<double> delays;
    for (const CSakura* shower : ListedEffects<CSakura>()) {
      EXPECT_EQ(shower->textureName, "leaf00");
      EXPECT_EQ(shower->petalTotal, row.total);
      EXPECT_EQ(shower->throwDistance, row.spread);
      EXPECT_EQ(shower->center.y, 3.0f + row.rise);
      EXPECT_EQ(shower->endHeight, 3.0f);
      EXPECT_EQ(shower->lifetime, 3.0);
      delays.push_back(-shower->elapsed);
    }
    // Sorting makes the check independent of the order in which the showers were listed.
    std::sort(delays.begin(), delays.end());
    // This has to be fatal: with fewer expected delays than showers, the loop below would read
    // past the end of the row.
    ASSERT_EQ(delays.size(), row.delays.size());
    for (size_t i = 0; i < delays.size(); ++i) EXPECT_DOUBLE_EQ(delays[i], row.delays[i]);
  }
}

}  // namespace
