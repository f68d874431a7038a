// Fire spears: the path, the throw's rings and sounds (once, also over a long frame), the trail
// puffs spread back and pre-aged, a path of no length, and the launchers through their ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/fire/fire.h"
#include "effect/library/talismans/fire_spear.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

using FxFireSpear = EffectLibraryTest;

// The three points give a vertical rise and then a slanted throw, so a position shows at once
// which leg of the path it belongs to.
const D3DXVECTOR3 kSpawn(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kHold(0.0f, 5.0f, 0.0f);
const D3DXVECTOR3 kTarget(10.0f, 0.0f, 0.0f);

// Rise 0.5, hold 0.5, throw 0.25 s.
std::unique_ptr<CFireSpear> Spear(float impact, int32_t rings, double trailStart) {
  // With these times the rise ends at 0.5 s, the hold at 1.0 s and the throw at 1.25 s, and the
  // frame times in the tests are picked around those moments. A negative trailStart means no
  // trail.
  return std::unique_ptr<CFireSpear>(
      new CFireSpear("spear_n", kSpawn, kHold, kTarget, 4.0f, impact, rings, 0.5, 0.5, 0.25, trailStart));
}

// The "wind_00" rings of the throw: quads starting from nothing, living 0.6 s, not the blue
// flash behind them.
std::vector<CBillboard*> ThrowRings() {
  std::vector<CBillboard*> rings;
  for (CBillboard* b : Billboards(5)) {
    if (b->desc.width == 0.0f && b->life == 0.6 && b->desc.color != 0x646464C8u) rings.push_back(b);
  }
  return rings;
}

TEST_F(FxFireSpear, TheSpriteRisesHoversAndIsThrownAlongItsPath) {
  std::unique_ptr<CFireSpear> spear = Spear(0.0f, 0, -1.0);
  ASSERT_NE(spear->card, nullptr);
  // The width follows from the size through the ratio 14 : 97, here about 0.577.
  EXPECT_EQ(spear->card->desc.width, 4.0f * 14.0f / 97.0f);
  EXPECT_TRUE(spear->card->faceCameraAroundAxis);
  EXPECT_EQ(spear->layer, 2);
  const struct {
    double at;
    D3DXVECTOR3 point;
  } rows[] = {{0.25, {0.0f, 2.5f, 0.0f}}, {0.75, kHold}, {1.125, {5.0f, 2.5f, 0.0f}}, {1.25, kTarget}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at);
    // The frame length is 0, so the position has to come from the elapsed time alone and not from
    // steps added up.
    UpdateAt(*spear, row.at, 0.0);
    EXPECT_NEAR(spear->card->position.x, row.point.x, 1e-4f);
    EXPECT_NEAR(spear->card->position.y, row.point.y, 1e-4f);
  }
}

TEST_F(FxFireSpear, TheThrowRingsAndTheImpactComeOnceEvenOverOneLongFrame) {
  const struct {
    const char* name;
    float impact;
    int32_t rings;
    double trail;
    std::vector<double> frames;
    size_t ring_quads;
    uint32_t ring_colour;
    std::vector<std::string> sounds;
  } rows[] = {
      {"frames of 1/60 s, no trail", 2.0f, 2, -1.0, {}, 10, 0x786464C8, {"ef044", "ef037", "sb020"}},
      {"one frame over all", 2.0f, 2, -1.0, {0.0, 2.0}, 10, 0x786464C8, {"ef044", "ef037", "sb020"}},
      {"no rings, no impact", 0.0f, 0, -1.0, {0.0, 0.9, 1.1, 1.3}, 0, 0, {"ef037"}},
      {"with a trail", 2.0f, 1, 1.2, {0.0, 0.9, 1.1, 1.3}, 5, 0x78C85032,
       {"ef044", "ef037", "ef063", "ef064", "ef063", "ef064", "ef704", "ef703"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The reset comes before the new spear and log are made, so rings and fires of the previous
    // row aren't counted in this one.
    effect_test::ResetEffectEngine();
    fx_test::sound_log_t sounds;
    std::unique_ptr<CFireSpear> spear = Spear(row.impact, row.rings, row.trail);
    std::vector<double> frames = row.frames;
    if (frames.empty()) {
      // Step 75 ends at 75 / 60 = 1.25 s, exactly when the throw ends.
      for (int i = 0; i <= 75; ++i) frames.push_back(i / 60.0);
    }
    double before = 0.0;
    bool alive = true;
    for (const double e : frames) {
      // Each frame's length is the gap to the previous time, so consecutive frames cover the run
      // without overlap and nothing that happens once can be crossed twice.
      alive = UpdateAt(*spear, e, e - before);
      before = e;
    }
    EXPECT_FALSE(alive);
    const std::vector<CBillboard*> rings = ThrowRings();
    EXPECT_EQ(rings.size(), row.ring_quads);
    for (const CBillboard* ring : rings) EXPECT_EQ(ring->desc.color, row.ring_colour);
    std::vector<std::string> heard = sounds.Names();
    std::vector<std::string> expected = row.sounds;
    // Both lists are sorted, so the test fixes which sounds are heard and how often, but not their
    // order.
    std::sort(heard.begin(), heard.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
    // A fire needs both a trail and an impact, which only the last row has.
    EXPECT_EQ(ListedEffects<CFire>().size(), row.trail >= 0.0 && row.impact > 0.0 ? 1u : 0u);
    for (const CFire* fire : ListedEffects<CFire>()) {
      EXPECT_EQ(fire->smoke_scale, row.impact / 2.0f);
      EXPECT_EQ(fire->wave_size, row.impact / 2.0f);
      // For an impact of 2 the flame size is 0.45 * 2 / 6 = 0.15, the spread 3, and the smoke and
      // wave scales 1.
      EXPECT_EQ(fire->flame_size, 0.45f * row.impact / 6.0f);
      EXPECT_EQ(fire->flame_spread, 9.0f * row.impact / 6.0f);
    }
  }
}

TEST_F(FxFireSpear, TrailPuffsOfAFrameAreSpreadBackAlongThePathAndPreAged) {
  // Flying from 1.0 s: puffs every 0.025 s, counted over the span before the frame.
  std::unique_ptr<CFireSpear> spear = Spear(0.0f, 0, 0.0);
  UpdateAt(*spear, 1.1, 0.05);  // the span (1.0, 1.05]: due at 1.05 and 1.075
  const std::vector<CBillboard*> puffs = Billboards(5);
  ASSERT_EQ(puffs.size(), 16u);
  std::set<long> ages;
  // Rounding to whole milliseconds keeps float noise from splitting one age into several. Puffs
  // due at 1.075 and 1.05 s are 25 and 50 ms old when the frame ends at 1.1 s.
  for (const CBillboard* puff : puffs) ages.insert(std::lround(puff->elapsed * 1000.0));
  EXPECT_EQ(ages, (std::set<long>{25, 50}));
}

TEST_F(FxFireSpear, APathOfNoLengthHasTheZeroDirection) {
  // The target is the hold point, so the throw has length 0. Dividing by that length would give
  // NaN, which equals nothing and would fail both the direction and the position check.
  CFireSpear spear("spear_n", kSpawn, kHold, kHold, 4.0f, 0.0f, 0, 0.5, 0.5, 0.25, -1.0);
  EXPECT_EQ(spear.direction, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(UpdateAt(spear, 1.2, 0.0));
  EXPECT_EQ(spear.card->position, kHold);
}

TEST_F(FxFireSpear, TheLaunchersBuildTheirBlades) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterFireSpearArms, arms));
  const auto dispatch = [&](int32_t id) {
    // Every dispatch starts from an empty engine, so the returned list holds only this id's
    // spears. It has to be read before the next dispatch resets the engine again.
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    request.target = D3DXVECTOR3(0.0f, 0.0f, 10.0f);
    request.scale = 3.0f;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    return ListedEffects<CFireSpear>();
  };

  for (const int32_t id : {436, 448, 449}) {
    SCOPED_TRACE(id);
    const auto one = dispatch(id);
    ASSERT_EQ(one.size(), 1u);
    // The target lies towards +z, so a negative z puts the blade behind the starting point, on the
    // side away from the target. Its height varies between 4.5 and 6.5.
    EXPECT_NEAR(one[0]->holdPoint.z, -5.75f, 1e-5f);
    EXPECT_GE(one[0]->holdPoint.y, 4.5f);
    EXPECT_LE(one[0]->holdPoint.y, 6.5f);
    // The scale is 3 for all three ids: 448 and 449 take it as the size, while 436 comes out at 5
    // and has three ring bursts.
    EXPECT_EQ(one[0]->size, id == 436 ? 5.0f : 3.0f);
    EXPECT_EQ(one[0]->ringBursts, id == 436 ? 3 : 0);
  }

  const auto fan = dispatch(439);
  ASSERT_EQ(fan.size(), 9u);
  for (const CFireSpear* spear : fan) {
    // trailStart is counted on the spear's own clock, which starts below zero for a delayed one. A
    // spear starting at -0.2 would need a trailStart of 1.4 to make the difference 1.6.
    EXPECT_NEAR(spear->trailStart - spear->elapsed, 1.6, 1e-9);  // every trail 1.6 s after the launch
    EXPECT_EQ(spear->impactSize, 3.0f);
  }

  for (const int32_t id : {438, 440}) {
    SCOPED_TRACE(id);
    const auto rain = dispatch(id);
    ASSERT_EQ(rain.size(), id == 438 ? 30u : 60u);
    for (size_t i = 0; i < rain.size(); ++i) {
      // Only every second spear has an impact and a ring burst, so 30 spears make 15 impacts and
      // 60 make 30.
      EXPECT_EQ(rain[i]->impactSize, i % 2 == 0 ? 3.0f : 0.0f);
      EXPECT_EQ(rain[i]->ringBursts, i % 2 == 0 ? 1 : 0);
      // The spears leave 0.01 s apart, so the last of 60 waits 0.59 s.
      EXPECT_DOUBLE_EQ(rain[i]->elapsed, -0.01 * static_cast<double>(i));
    }
  }
}

TEST_F(FxFireSpear, TheBladeBurstGathersLightAtItsHeight) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterFireSpearArms(arms));
  fx_test::sound_log_t sounds;
  SEffectRequest request;
  request.id = 444;
  request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
  request.scale = 2.0f;
  request.param1 = SEffectParam::FromFloat(6.0f);
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<CConcentrate*> glows = ListedEffects<CConcentrate>();
  // The gathering light is two separate effects, both put in the list during the dispatch.
  ASSERT_EQ(glows.size(), 2u);
  std::vector<std::string> heard = sounds.Names();
  std::sort(heard.begin(), heard.end());
  // The names are sorted before the comparison, so each of the five must be heard exactly once, in
  // whatever order they start.
  EXPECT_EQ(heard, (std::vector<std::string>{"ef044", "ef061", "ef703", "ef908", "ef933"}));
}

}  // namespace
