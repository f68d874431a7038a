// Reppa strikes: the burst made whole in one update, the wind blade's flight and its flight of
// no time, each id through its arm (sizes for a scale of 0, colours, blades and showers), and
// the red flurry's scattered slashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/auras/drain.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/library_arms.h"
#include "effect/library/wind/reppa.h"
#include "effect/library/rotating/rotate_attacks.h"
#include "effect/library/petals/sakura.h"
#include "effect/motion.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// Blades() compares a rotation with this value by ==, so it has to be the same float the blades
// start from, to the last bit.
constexpr float kPi = 3.1415927f;

using FxReppa = EffectLibraryTest;

// The "wind_00" blades: flat primitives of the blade's half-turn start.
std::vector<CPrimitive*> Blades() {
  // Layer 5 also holds rings and glows, so a blade is recognised by two things together: its exact
  // starting rotation and its pivot callback. If either changes in the effect, this returns an
  // empty list and the size checks in the tests fail.
  std::vector<CPrimitive*> blades;
  for (CPrimitive* p : Billboards<CPrimitive>(5)) {
    if (p->desc.rotation == kPi && p->pivotTrack.callback == MotionPivotArc2) blades.push_back(p);
  }
  return blades;
}

TEST_F(FxReppa, TheBurstOpensWholeInItsFirstUpdateAndEnds) {
  fx_test::sound_log_t sounds;
  std::unique_ptr<CReppa> burst(new CReppa(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 2.0f, 0.5));
  EXPECT_EQ(burst->elapsed, -0.5);
  EXPECT_EQ(burst->layer, 16);
  // Setting the elapsed time to 0 skips the half second of waiting. The update returns false
  // because the burst is finished once its pieces are spawned; the pieces live on in the layers,
  // where the loop below finds them.
  EXPECT_FALSE(UpdateAt(*burst, 0.0, 0.0));
  EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"ef933", "ef044", "ef703", "sb020"}));
  size_t glows = 0;
  for (const CBillboard* b : Billboards(5)) {
    // The glows are picked out by exact colour and lifetime. Each begins at a scattered moment
    // within the next 0.2 s, hence an elapsed time from -0.2 up to but not including 0.
    if (b->desc.color != 0xC86464C8u || b->life != 0.4) continue;
    ++glows;
    EXPECT_GE(b->elapsed, -0.2);
    EXPECT_LT(b->elapsed, 0.0);
    EXPECT_FALSE(b->depthTest);
  }
  EXPECT_EQ(glows, 32u);
}

TEST_F(FxReppa, ABladeTurnsAboutAPointOffItsCentreOnItsWayAndOneWithNoTimeSitsAtItsEnd) {
  const D3DXVECTOR3 from(0.0f, 0.0f, 0.0f), to(8.0f, 0.0f, 4.0f);
  CPrimitive* blade = SpawnWindBlade(from, to, 3.0f, 0xC86464C8, 0.4, 0.1);
  ASSERT_NE(blade, nullptr);
  EXPECT_EQ(blade->elapsed, -0.1);
  EXPECT_FALSE(blade->alignToAxis);
  // Elapsed time is set by hand and the update gets a step of 0, so the tracks are evaluated at
  // exactly 0.2 / 0.4 = half the blade's life. Half of the 8 units along x is 4, and the rotation
  // has dropped by 3π from its start at π, to -2π.
  blade->elapsed = 0.2;
  blade->Update(0.0);
  EXPECT_NEAR(blade->position.x, 4.0f, 1e-5f);
  EXPECT_NEAR(blade->rotation, kPi - 3.0f * kPi, 1e-4f);
  EXPECT_NEAR(blade->pivotX, 0.0f, 1e-6f);
  EXPECT_NEAR(blade->pivotY, -0.5f, 1e-6f);

  // With a lifetime of 0 there is no fraction of the flight to compute, so the blade is described
  // at its end point from the start, and an update must leave it there.
  CPrimitive* still = SpawnWindBlade(from, to, 3.0f, 0xC86464C8, 0.0, 0.0);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->desc.position, to);
  still->Update(0.0);
  EXPECT_EQ(still->position, to);
}

TEST_F(FxReppa, EachIdOpensItsBurstWithItsBladesAndSizes) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterReppaArms, arms));
  const D3DXVECTOR3 p(0.0f, 0.0f, 0.0f), t(10.0f, 1.0f, 0.0f);
  // The position and target differ, so a centre shows which of them an arm used. The 0.5 in param1
  // surfaces in different places: as the blade's lifetime for id 63, as the burst's wait for id
  // 64, and not at all in the burst of id 633.
  const auto request = [&](int32_t id, float scale) {
    SEffectRequest r;
    r.id = id;
    r.position = p;
    r.target = t;
    r.scale = scale;
    r.param1 = SEffectParam::FromFloat(0.5f);
    return r;
  };
  const auto dispatch = [&](int32_t id, float scale) {
    // Resetting first keeps each count to one id. Pointers and references taken from the lists,
    // such as the shower below, must not be used after the next dispatch.
    effect_test::ResetEffectEngine();
    const SEffectRequest r = request(id, scale);
    EXPECT_EQ(DispatchEffect(&r, arms), nullptr);
  };
  // Counts a burst's rings by their exact size and lifetime, which reveals the burst's size even
  // when no CReppa is listed. Size 5 gives 2.8 × 5 = 14; the callers write the product in float so
  // that == can hold.
  const auto ringsOfHalf = [](float half) {
    const std::vector<CBillboard*> quads = Billboards(5);
    return std::count_if(quads.begin(), quads.end(),
                         [&](const CBillboard* b) { return b->sizeTrack.a[0] == half && b->life == 0.3; });
  };

  dispatch(63, 0.0f);  // the pale strike at size 5
  EXPECT_EQ(ringsOfHalf(2.8f * 5.0f), 2);
  ASSERT_EQ(Blades().size(), 1u);
  EXPECT_EQ(Blades()[0]->desc.color, 0xC86464C8u);
  EXPECT_EQ(Blades()[0]->life, 0.5);

  dispatch(625, 0.0f);  // the hit impact's own burst and the gold blade
  EXPECT_EQ(ringsOfHalf(2.8f * 5.0f), 0);
  ASSERT_EQ(Blades().size(), 1u);
  EXPECT_EQ(Blades()[0]->desc.color, 0xC8969632u);

  dispatch(64, 0.0f);
  ASSERT_EQ(ListedEffects<CReppa>().size(), 1u);
  EXPECT_EQ(ListedEffects<CReppa>()[0]->size, 5.0f);
  EXPECT_EQ(ListedEffects<CReppa>()[0]->center, t);
  EXPECT_EQ(ListedEffects<CReppa>()[0]->elapsed, -0.5);
  std::vector<double> starts;
  for (const CPrimitive* blade : Blades()) starts.push_back(blade->elapsed);
  // The list order need not be the starting order. After sorting, the longest wait comes first, so
  // the three blades span 0.2 s, from -0.2 to 0.
  std::sort(starts.begin(), starts.end());
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_DOUBLE_EQ(starts[0], -0.2);
  EXPECT_DOUBLE_EQ(starts[2], 0.0);

  // A scale other than 0 is kept as the size. Unlike id 64, this burst sits at the request's
  // position and has no wait.
  dispatch(633, 2.0f);
  ASSERT_EQ(ListedEffects<CReppa>().size(), 1u);
  EXPECT_EQ(ListedEffects<CReppa>()[0]->center, p);
  EXPECT_EQ(ListedEffects<CReppa>()[0]->size, 2.0f);
  EXPECT_EQ(ListedEffects<CReppa>()[0]->elapsed, 0.0);

  dispatch(587, 2.0f);  // always size 5, pink, with a flat-falling shower at the target
  // If the scale of 2 were used, the rings would measure 2.8 × 2 = 5.6 and none would match.
  EXPECT_EQ(ringsOfHalf(2.8f * 5.0f), 2);
  ASSERT_EQ(ListedEffects<CSakura>().size(), 1u);
  const CSakura& shower = *ListedEffects<CSakura>()[0];
  EXPECT_FALSE(shower.settles);
  EXPECT_EQ(shower.petalTotal, 100);
  EXPECT_EQ(shower.endHeight, -4.0f);
  EXPECT_EQ(shower.elapsed, -0.5);

  dispatch(399, 2.0f);  // size 5 whatever the scale, then three purple streams back to the caster
  EXPECT_EQ(ringsOfHalf(2.8f * 5.0f), 2);
  const std::vector<CDrain*> streams = ListedEffects<CDrain>();
  ASSERT_EQ(streams.size(), 3u);
  for (size_t i = 0; i < streams.size(); ++i) {
    EXPECT_EQ(streams[i]->position, t);
    EXPECT_EQ(streams[i]->target, p);
    EXPECT_EQ(streams[i]->size, 0.3f);
    EXPECT_EQ(streams[i]->trail_color, kDrainPurple.trail);
    // The streams leave one after another, with waits of 0.5, 0.6 and 0.7 s.
    EXPECT_DOUBLE_EQ(streams[i]->elapsed, -(0.5 + 0.1 * static_cast<double>(i)));
  }

  dispatch(588, 1.0f);
  EXPECT_EQ(ListedEffects<CSakura>().size(), 8u);
  EXPECT_EQ(ListedEffects<CRotateBlow>().size(), 1u);
}

// Id 722 is the ringed scatter of id 389 in red: the same pieces, counted over every layer, and
// 24 streaks at three quarters of the red's alpha, each 0.03 s after the last, 11.2 out and 5.6
// up from the point; nothing of the request but the point is read.
TEST_F(FxReppa, TheRedFlurryIsTheRingedScatterInRed) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const D3DXVECTOR3 p(1.0f, 2.0f, 3.0f);
  const auto dispatch = [&](int32_t id) {
    effect_test::ResetEffectEngine();
    // Both ids start from the same seed, so a difference in the number of pieces cannot come from
    // the random draws.
    velkor::seed_global_random_engine(effect_census::kSeed);
    SEffectRequest r;
    r.id = id;
    r.position = p;
    // The target, scale and param1 are set to values that would show if they were read: a scale of
    // 3 would alter the 11.2 radius, and a wait of 0.5 s would shift the first streak from 0.
    r.target = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    r.scale = 3.0f;
    r.param1 = SEffectParam::FromFloat(0.5f);
    EXPECT_EQ(DispatchEffect(&r, arms), nullptr);
    size_t pieces = 0;
    for (int layer = 0; layer < 16; ++layer) pieces += Billboards(layer).size();
    return pieces;
  };
  const size_t blue = dispatch(389);
  // Red has to be dispatched last, because each dispatch clears the engine and the checks below
  // look at the pieces still in it.
  const size_t red = dispatch(722);
  EXPECT_EQ(red, blue);
  const std::vector<CKnifeSkill*> streaks = ListedEffects<CKnifeSkill>();
  ASSERT_EQ(streaks.size(), 24u);
  for (size_t i = 0; i < streaks.size(); ++i) {
    SCOPED_TRACE(i);
    // The full red has alpha 0xC8 = 200, and three quarters of that is 150 = 0x96.
    EXPECT_EQ(streaks[i]->colour, 0x96C83232u);
    EXPECT_EQ(streaks[i]->length, 60.0f);
    EXPECT_NEAR(streaks[i]->elapsed, -0.03 * static_cast<double>(i), 1e-12);
    EXPECT_FLOAT_EQ(streaks[i]->position.y, p.y + 5.6f);
    // Only the horizontal distance is checked, so a streak may lie in any direction round the
    // point.
    EXPECT_NEAR(std::hypot(streaks[i]->position.x - p.x, streaks[i]->position.z - p.z), 11.2f, 1e-4f);
  }
  const std::vector<CBillboard*> quads = Billboards(5);
  EXPECT_EQ(std::count_if(quads.begin(), quads.end(),
                          [](const CBillboard* b) { return b->desc.color == 0xC8C83232u && b->life == 0.2; }),
            48);
}

}  // namespace
