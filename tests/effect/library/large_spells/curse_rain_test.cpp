// The curse rain: how many drops a frame makes (none on the first, every one a long frame
// passes, never more than 700), a drop's pieces and their draw order, and the drip sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/large_spells/curse_rain.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/library/skill_effect_fixture.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(4.0f, 0.5f, -2.0f);
constexpr double kFall = 0.75;

class FxCurseRain : public fx_test::SkillEffectTest {};

// Streaks are picked out by their lifetime, which equals the fall time of 0.75 s. The rings live
// 0.5 s and the droplets less than 0.7 s, so neither is counted.
size_t StreakCount() { return fx_test::ParticlesOfLife(kFall).size(); }

TEST_F(FxCurseRain, FramesMakeTheDropsTheyPassUpTo700) {
  CCurseRain* rain = LaunchCurseRain(kAt, 1.0f);
  EXPECT_TRUE(UpdateAt(*rain, 0.0, 0.0));
  EXPECT_EQ(rain->dropCount, 0) << "none on the first update";
  EXPECT_TRUE(UpdateAt(*rain, 0.1, 0.1));
  // The rate is 350 drops a second, so a step of 0.1 s passes 35 of them.
  EXPECT_EQ(rain->dropCount, 35);
  EXPECT_EQ(StreakCount(), 35u);
  // One frame far past the rain's two seconds ends it at its 700th drop.
  EXPECT_FALSE(UpdateAt(*rain, 50.0, 49.9));
  EXPECT_EQ(rain->dropCount, CCurseRain::kDropTotal);
  EXPECT_EQ(StreakCount(), 700u);
  delete rain;
}

TEST_F(FxCurseRain, RainRunsOutAndLeavesTheListAsItFoundIt) {
  const size_t before = fx_test::CollectMade().effects.size();
  Dispatch(422, kAt, 1.0f);
  ASSERT_EQ(ListedEffects<CCurseRain>().size(), 1u);
  // Sixty-two frames of a thirtieth make about 2.07 s, just past the two seconds of rain.
  effect_census::RunFrames(62, 1.0 / 30.0);
  EXPECT_TRUE(ListedEffects<CCurseRain>().empty()) << "700 drops at 350 a second take two seconds";
  // Three more seconds let the last pieces run out. A drop falls for 0.75 s and its rings then
  // live 0.5 s, so the wait is ample.
  effect_census::RunFrames(3 * 30, 1.0 / 30.0);
  EXPECT_EQ(fx_test::CollectMade().effects.size(), before);
}

TEST_F(FxCurseRain, DropsLandInsideTheDiscAndASizeOfZeroStillMakesEveryPiece) {
  // Size scales the pieces and not the area: at size zero the streaks have no width, yet the drops
  // still scatter within a radius of 22.
  CCurseRain* rain = LaunchCurseRain(kAt, 0.0f);
  ASSERT_TRUE(UpdateAt(*rain, 0.0, 0.0));
  ASSERT_TRUE(UpdateAt(*rain, 0.1, 0.1));
  const std::vector<CBillboard*> streaks = fx_test::ParticlesOfLife(kFall);
  ASSERT_EQ(streaks.size(), 35u);
  for (const CBillboard* streak : streaks) {
    const float* landing = streak->positionTrack.a;
    EXPECT_LE(std::hypot(landing[0] - kAt.x, landing[2] - kAt.z), 22.0f + 1e-4f);
    EXPECT_EQ(landing[1], kAt.y);
    EXPECT_EQ(streak->desc.width, 0.0f);
  }
  // Each drop makes six pieces living 0.5 s and four effect models living 0.4 s, so 35 drops give
  // 210 and 140.
  EXPECT_EQ(fx_test::ParticlesOfLife(0.5).size(), 6u * 35u);
  EXPECT_EQ(fx_test::OfLifetime<CEffectModel>(0.4).size(), 4u * 35u);
  delete rain;
}

// A reference generator repeats the draws the drop makes, and the values computed from it must
// match exactly. The order of the reference calls is therefore the order the code under test must
// keep.
TEST_F(FxCurseRain, DropDrawsInOrder) {
  fx_test::RunRandomOrderCase(
      {"curse drop", [] { SpawnCurseDrop(kAt, 30.0f, 10.0f, 1.4f * 3.14159274f, kFall, 0.0); },
       [](fx_test::random_order_t& reference, const fx_test::made_t&) {
         // With a draw of 0.5 the width is 0.05 times 10, or 0.5, and the height is 10. The track
         // then starts at a third of the width and at full height.
         const float w = (0.04f + 0.02f * reference.Uniform()) * 10.0f;
         const float h = (0.8f + 0.4f * reference.Uniform()) * 10.0f;
         const std::vector<CPrimitive*> streaks = effect_census::Billboards<CPrimitive>(2);
         ASSERT_EQ(streaks.size(), 1u + 6u) << "the streak and the rings; the droplets face the camera";
         const CPrimitive& streak = *streaks[0];
         EXPECT_EQ(streak.desc.width, w);
         EXPECT_EQ(streak.sizeTrack.a[0], w / 3.0f);
         EXPECT_EQ(streak.sizeTrack.a[1], h);
         EXPECT_TRUE(streak.alignToAxis);
         EXPECT_TRUE(streak.faceCameraAroundAxis);
         EXPECT_FALSE(streak.depthTest);
         EXPECT_GT(streak.axis.x, 0.0f) << "the drops fall towards negative x";
         EXPECT_GT(streak.axis.y, 0.0f) << "the streak lines up back along its fall";
         for (int i = 0; i < 6; ++i) {
           SCOPED_TRACE(i);
           const float w2 = (0.1f + 0.05f * reference.Uniform()) * 10.0f;
           const float rotation = reference.Uniform() * 6.2831855f;
           const float speed = 0.5f + 0.5f * reference.Uniform();
           // The lowest bit of a whole draw picks the direction of the turn: odd gives plus, even
           // gives minus. The speed has been drawn before it.
           const float sign = (reference.U32() & 1u) != 0 ? 1.0f : -1.0f;
           const CPrimitive& ring = *streaks[1 + i];
           EXPECT_EQ(ring.desc.width, w2);
           EXPECT_EQ(ring.desc.rotation, rotation);
           EXPECT_EQ(ring.rotationTrack.a[0], sign * speed);
           // The rings are made along with the streak but wait out the fall, so they open as the
           // drop lands.
           EXPECT_EQ(ring.elapsed, -kFall);
         }
         const float sz = (0.02f + 0.01f * reference.Uniform()) * 10.0f;
         std::vector<CBillboard*> made;
         for (CBillboard* particle : effect_census::Billboards(2)) {
           // The droplets are the plain billboards of layer 2 with a life from 0.4 to below 0.7.
           // Primitives are left out, since the rings' life of 0.5 s falls in the same range.
           if (particle->life < 0.7 && particle->life >= 0.4 && particle->layer == 2 &&
               dynamic_cast<CPrimitive*>(particle) == nullptr) {
             made.push_back(particle);
           }
         }
         ASSERT_EQ(made.size(), 4u);
         for (int i = 0; i < 4; ++i) {
           SCOPED_TRACE(i);
           // These draws go into values that are not checked here, but they must still be taken;
           // leaving one out would shift every later value of the reference.
           reference.UniformBelowOne();
           reference.UniformBelowOne();
           reference.Uniform();
           const float z = (0.3f + 0.6f * reference.Uniform()) * sz;
           // The alpha runs from about 70 to about 130, so it fits its byte, and shifting it up by
           // 24 leaves the colour black.
           const auto alpha = static_cast<uint32_t>((0.7f + 0.6f * reference.Uniform()) * 100.0f);
           const double life = 0.4 + 0.2 * reference.Unit();
           reference.Uniform();
           reference.Uniform();
           EXPECT_EQ(made[i]->desc.width, z);
           EXPECT_EQ(made[i]->desc.color, alpha << 24);
           EXPECT_EQ(made[i]->life, life);
           EXPECT_EQ(made[i]->positionTrack.b[1], -16.0f);
         }
       }});
}

TEST_F(FxCurseRain, DripSoundsScatterOverTheRain) {
  // The log and the reference must both exist before the launch, because the launch itself asks
  // for the sounds and draws their delays.
  fx_test::sound_log_t sounds;
  fx_test::random_order_t reference;
  CCurseRain* rain = LaunchCurseRain(kAt, 1.0f);
  EXPECT_EQ(sounds.Count("ef940"), 1u);
  EXPECT_EQ(sounds.Count("ef077"), 3u);
  EXPECT_EQ(sounds.Count("ef807z"), 5u);
  std::vector<double> drips;
  for (const auto& call : sounds.calls) {
    if (call.first == "ef703" || call.first == "ef704") drips.push_back(call.second);
  }
  ASSERT_EQ(drips.size(), 80u);
  // Drips start at 0.75 s, when the first drop can land, and spread over the two seconds of rain,
  // so the latest come at about 2.75 s.
  for (double at : drips) EXPECT_EQ(at, 0.75 + 2.0 * reference.Unit());
  // The engine must stand where the reference does after 80 draws, which shows that the launch
  // drew nothing besides the drip times.
  EXPECT_TRUE(reference.EngineMatchesReference());
  delete rain;
}

TEST_F(FxCurseRain, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterCurseRainArms, arms));
}

}  // namespace
