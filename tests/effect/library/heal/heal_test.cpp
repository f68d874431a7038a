// Heal helix and simple heal: the helix's shape over its 0.7 s, ticks per update, the cross
// form's burst and sparkle ticks, early ends, the arms' colours, spreads and counts, and the
// order of a helix particle's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/heal/heal.h"
#include "effect/library/library_arms.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/motion.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::UpdateAt;
using effect_census::RunFrames;

// The helix particles, the burst crosses and the sparkles share this layer, so the tests tell them
// apart by depth test or motion callback.
constexpr int kParticleLayer = 5;
const D3DXVECTOR3 kFeet(1.0f, 0.5f, -2.0f);

// The billboards drawn over the scene: the sparkles' crosses and halos.
size_t SparkleParts() { return effect_census::DrawnOverScene(kParticleLayer); }

using FxHeal = EffectLibraryTest;

// The spread is 1, which gives a foot radius of 3 and a height of 5. Halfway up, the radius is 3 ×
// 0.5^0.25 = 2.5227, so the helix keeps 84% of its width there and closes near the top.
TEST_F(FxHeal, HelixWidensAtTheFeetAndClosesAtFiveAboveAfterTwoTurns) {
  auto* heal = new CHeal(kFeet, 0xC828C828, 0, false, 1.0f, 1.0f);
  struct helix_point_t {
    double elapsed;  // one tick, at elapsed − 0.02
    float radius;
    float height;
  };
  const helix_point_t points[] = {{0.02, 3.0f, 0.0f}, {0.37, 2.5227087f, 2.5f}, {0.72, 0.0f, 5.0f}};
  for (const helix_point_t& point : points) {
    SCOPED_TRACE(point.elapsed);
    const size_t before = Billboards(kParticleLayer).size();
    // The result is ignored because 0.72 lies past the 0.7 s end. The update that ends the helix
    // still spawns the particles of the tick it crosses, and those give the top point.
    UpdateAt(*heal, point.elapsed, 0.02);
    const std::vector<CBillboard*> made = Billboards(kParticleLayer);
    ASSERT_EQ(made.size(), before + 2);
    // Reading from the old count onward relies on new billboards being listed after the earlier
    // ones, in the order they were spawned.
    const D3DXVECTOR3 a = made[before]->desc.position - kFeet;
    const D3DXVECTOR3 b = made[before + 1]->desc.position - kFeet;
    EXPECT_NEAR(std::hypot(a.x, a.z), point.radius, 2e-3f);
    EXPECT_NEAR(a.y, point.height, 1e-3f);
    // One on each side of the axis.
    EXPECT_NEAR(a.x, -b.x, 1e-5f);
    EXPECT_NEAR(a.z, -b.z, 1e-5f);
    EXPECT_EQ(a.y, b.y);
  }
  // At the start the first particle stands at −x: cos(0) = 1.
  EXPECT_NEAR(Billboards(kParticleLayer)[0]->desc.position.x, kFeet.x - 3.0f, 1e-5f);
}

TEST_F(FxHeal, AnUpdateSpawnsTwoParticlesPerBoundaryItCrosses) {
  struct tick_case_t {
    double elapsed, dt;
    size_t particles;
  };
  // Boundaries lie 0.02 s apart. A frame from 0 to 0.1 crosses five and makes ten particles, 0.010
  // to 0.015 crosses none, and 0.039 to 0.041 crosses the one at 0.04.
  const tick_case_t cases[] = {{0.1, 0.1, 10}, {0.015, 0.005, 0}, {0.041, 0.002, 2}, {0.0, 0.0, 0}};
  for (const tick_case_t& c : cases) {
    SCOPED_TRACE(c.elapsed);
    effect_test::ResetEffectEngine();
    auto* heal = new CHeal(kFeet, 0xC85014F0, 0, false, 2.0f, 1.0f);
    EXPECT_TRUE(UpdateAt(*heal, c.elapsed, c.dt));
    EXPECT_EQ(Billboards(kParticleLayer).size(), c.particles);
  }
}

TEST_F(FxHeal, BallHelixEndsAtPointSevenWithFadingBalls) {
  // Five sparkle ticks are asked for on purpose: the ball form must ignore them and end with the
  // helix.
  auto* heal = new CHeal(kFeet, 0xC828C828, 5, false, 1.0f, 2.0f);
  EXPECT_TRUE(UpdateAt(*heal, 0.69, 0.02));
  EXPECT_FALSE(UpdateAt(*heal, 0.71, 0.02));
  const std::vector<CBillboard*> balls = Billboards(kParticleLayer);
  // The first update crosses 0.68 s and the second 0.70 s, with two balls each. The second pair is
  // spawned although that update returns false.
  ASSERT_EQ(balls.size(), 4u);
  for (const CBillboard* ball : balls) {
    EXPECT_EQ(ball->desc.color, 0xC828C828u);
    EXPECT_GE(ball->life, 0.5);
    // The slack covers a life worked out in float, where 0.8 is slightly above the double 0.8.
    EXPECT_LE(ball->life, 0.8 + 1e-6);
    // The particle size of 2 scales a drawn factor of 0.4 to 1.0.
    EXPECT_GE(ball->desc.width, 0.8f);
    EXPECT_LE(ball->desc.width, 2.0f);
    EXPECT_EQ(ball->alphaTrack.callback, MotionEnvelope1);
    EXPECT_EQ(ball->positionTrack.callback, MotionRate3);
    EXPECT_TRUE(ball->rotationTrack.IsDefault());
    EXPECT_TRUE(ball->depthTest);
  }
  // Balls never burst: no sparkles and no crosses past the helix.
  EXPECT_EQ(SparkleParts(), 0u);
}

TEST_F(FxHeal, CrossHelixBurstsThenSparklesItsTicksFromAFreshStart) {
  std::vector<std::string> sounds;
  // Installed before the heal is made, so that a sound played during construction is caught too.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  auto* heal = new CHeal(kFeet, 0xC85050F0, 3, true, 2.0f, 1.0f);
  // The test reads the heal after it has left the engine's list, and the unique_ptr below deletes
  // it. The flag must therefore stop the engine from deleting the heal when it finishes.
  heal->flags |= kEffectKeepOnFinish;
  const std::unique_ptr<CHeal> owned(heal);
  RunFrames(1, 0.0);
  int frames = 0;
  while (heal->phase == 0) {
    // The bound stops the test from hanging if the phase never changes.
    ASSERT_LT(frames, 100);
    RunFrames(1, 0.01);
    ++frames;
  }
  // 0.7 s takes 70 frames of 0.01 s, but the binary sum may fall just short of 0.7 and need one
  // more.
  EXPECT_GE(frames, 70);
  EXPECT_LE(frames, 71);
  // The clock restarts at the burst, so the sparkle ticks are timed from zero and not from 0.7 s.
  EXPECT_EQ(heal->elapsed, 0.0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef071", "ef108"}));
  // The burst: 32 crosses thrown up from the helix top at the colour's rgb.
  size_t burst = 0;
  for (const CBillboard* cross : Billboards(kParticleLayer)) {
    // Helix crosses move by MotionRate3, so the ballistic callback singles out the burst.
    if (cross->positionTrack.callback != MotionBallistic3) continue;
    ++burst;
    // The helix is 5 high per unit of spread, so a spread of 2 puts its top 10 above the feet.
    EXPECT_FLOAT_EQ(cross->desc.position.y, kFeet.y + 10.0f);
    // The top byte of the colour is cleared, and opacity comes from the alpha track instead. Its
    // limit of 200 is 0xC8, the top byte of the colour passed in.
    EXPECT_EQ(cross->desc.color, 0x005050F0u);
    EXPECT_GE(cross->positionTrack.a[1], 5.0f);
    EXPECT_EQ(cross->positionTrack.b[1], -10.0f);
    EXPECT_EQ(cross->alphaTrack.parameter, EaseAbsSinFive);
    EXPECT_LE(cross->alphaTrack.a[0], 200.0f / 255.0f);
  }
  EXPECT_EQ(burst, 32u);
  EXPECT_EQ(SparkleParts(), 0u);
  while (heal->flags & kEffectListed) {
    // frames goes on from the helix count, so the limit covers both phases together.
    ASSERT_LT(frames, 200);
    RunFrames(1, 0.01);
    ++frames;
  }
  EXPECT_EQ(heal->sparkle_count, 3);
  // Three ticks in 0.15 s make one per 0.05 s. The tolerance allows for one extra frame of 0.01 s.
  EXPECT_NEAR(heal->elapsed, 0.15, 0.011);
  // Three ticks, two sparkles at each, and a cross and a halo for each sparkle.
  EXPECT_EQ(SparkleParts(), 3u * 2u * 2u);
  set_effect_sound_observer({});
}

TEST_F(FxHeal, CrossHelixWithoutSparkleTicksEndsAtTheBurst) {
  auto* heal = new CHeal(kFeet, 0xC89664F0, 0, true, 1.0f, 1.0f);
  // The frame from 0.69 to 0.71 s crosses the 0.70 boundary and passes the end, so the last helix
  // pair and the 32 burst crosses come from one update. With no ticks to follow, the phase never
  // moves on.
  EXPECT_FALSE(UpdateAt(*heal, 0.71, 0.02));
  EXPECT_EQ(heal->phase, 0);
  EXPECT_EQ(Billboards(kParticleLayer).size(), 2u + 32u);
}

TEST_F(FxHeal, OneLongSparkleUpdateSpawnsOnlyTheTicksLeft) {
  auto* heal = new CHeal(kFeet, 0xC85050F0, 3, true, 1.0f, 1.0f);
  // Puts the heal straight into its sparkle phase with one of three ticks done. A frame of 0.5 s
  // would hold ten ticks of 0.05 s, but the total caps it at the two that remain.
  heal->phase = 1;
  heal->sparkle_count = 1;
  EXPECT_FALSE(UpdateAt(*heal, 0.5, 0.5));
  EXPECT_EQ(heal->sparkle_count, 3);
  EXPECT_EQ(SparkleParts(), 2u * 2u * 2u);
}

TEST_F(FxHeal, SetAliveZeroEndsEitherHealAtItsNextUpdate) {
  auto* heal = new CHeal(kFeet, 0xC85050F0, 3, true, 1.0f, 1.0f);
  heal->SetAlive(1);
  EXPECT_TRUE(UpdateAt(*heal, 0.1, 0.1));
  heal->SetAlive(0);
  const size_t before = Billboards(kParticleLayer).size();
  EXPECT_FALSE(UpdateAt(*heal, 0.2, 0.1));
  // Zero is acted on before the ticks are handled: the frame crosses several boundaries and still
  // adds no particle.
  EXPECT_EQ(Billboards(kParticleLayer).size(), before);

  // A CSimpleHeal is not put in the engine's list, so it can live on the stack and be updated by
  // hand.
  CSimpleHeal simple(kFeet, 1.0f, 0x5050F0, 200, 2);
  simple.SetAlive(0);
  EXPECT_FALSE(UpdateAt(simple, 0.1, 0.1));
  EXPECT_EQ(Billboards(kParticleLayer).size(), before);
}

TEST_F(FxHeal, SimpleHealRainsACrossPerHundredthWithTwoSparkleTicksForPointFour) {
  CSimpleHeal simple(kFeet, 1.5f, 0x5050F0, 200, 2);
  EXPECT_EQ(simple.listIndex, -1);
  int frames = 1;
  // frames ends as the number of the update that returned false: the eighth, at 8 × 0.05 = 0.4 s.
  while (UpdateAt(simple, frames * 0.05, 0.05)) {
    ASSERT_LT(++frames, 20);
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(simple.sparkle_count, 2);
  EXPECT_EQ(SparkleParts(), 2u * 2u * 2u);
  size_t crosses = 0;
  for (const CBillboard* cross : Billboards(kParticleLayer)) {
    // The sparkles share this layer but are drawn without the depth test, so skipping them leaves
    // the falling crosses.
    if (!cross->depthTest) continue;
    ++crosses;
    EXPECT_EQ(cross->desc.color, 0x005050F0u);
    EXPECT_EQ(cross->positionTrack.callback, MotionLerp3);
    // Falls 3 to 5 from a point 2 above a shell of 1.5 to 3.6 round the point 2.5 up.
    const float fall = cross->desc.position.y - cross->positionTrack.a[1];
    EXPECT_GE(fall, 3.0f);
    EXPECT_LE(fall, 5.0f);
    EXPECT_LE(std::fabs(cross->desc.position.y - (kFeet.y + 4.5f)), 3.6f + 1e-4f);
    EXPECT_LE(cross->alphaTrack.a[0], 200.0f / 255.0f);
    EXPECT_GE(cross->alphaTrack.a[0], 100.0f / 255.0f);
  }
  // 0.01 s ticks up to 0.40 (the last boundary may fall on either side in binary).
  EXPECT_GE(crosses, 39u);
  EXPECT_LE(crosses, 40u);
}

// The effect must be a CHeal: for another type the cast gives null, which is read here without a
// check.
float Spread(const CEffect* effect) { return dynamic_cast<const CHeal*>(effect)->spread; }

TEST_F(FxHeal, ArmsGiveColourFormSpreadTicksAndWhoHoldsTheHeal) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct arm_case_t {
    int32_t id;
    float param1, param2;
    bool held;
    uint32_t color;
    bool crosses;
    int ticks;
    float spread;
  };
  // For 348 and 349 param1 is the tick count, cut to a whole number and held within 0 to 200: 3.9
  // gives 3, NaN and -4 give 0, and 1e9 gives 200. Ids 318 and 319 ignore it. A param2 of 0 gives
  // a spread of 1, and 2.5 is taken as it is.
  const arm_case_t cases[] = {
      {318, 3.0f, 0.0f, false, 0xC828C828, false, 0, 1.0f},
      {319, 3.0f, 2.5f, false, 0xC85014F0, false, 0, 2.5f},
      {348, 3.9f, 0.0f, true, 0xC85050F0, true, 3, 1.0f},
      {349, 0.5f, 2.5f, true, 0xC89664F0, true, 0, 2.5f},
      {348, kNaN, 1.0f, true, 0xC85050F0, true, 0, 1.0f},
      {348, -4.0f, 1.0f, true, 0xC85050F0, true, 0, 1.0f},
      {349, 1e9f, 1.0f, true, 0xC89664F0, true, 200, 1.0f},
  };
  std::vector<std::string> sounds;
  // Set once for the whole table, so the engine reset inside the loop has to leave the observer in
  // place.
  set_effect_sound_observer([&](const char* name, int, double) { sounds.emplace_back(name); });
  for (const arm_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.param1);
    effect_test::ResetEffectEngine();
    sounds.clear();
    SEffectRequest request;
    request.id = c.id;
    request.position = kFeet;
    request.scale = 1.5f;
    request.param1 = SEffectParam::FromFloat(c.param1);
    request.param2 = SEffectParam::FromFloat(c.param2);
    CEffect* const held = DispatchEffect(&request, arms);
    const std::vector<CHeal*> listed = ListedEffects<CHeal>();
    ASSERT_EQ(listed.size(), 1u);
    const CHeal& heal = *listed[0];
    EXPECT_EQ(held != nullptr, c.held);
    // A heal that is handed back stays in the engine's list as well, and both pointers must name
    // the same object.
    if (held != nullptr) { EXPECT_EQ(held, &heal); }
    EXPECT_EQ(heal.color, c.color);
    EXPECT_EQ(heal.alpha, 200);
    EXPECT_EQ(heal.rgb, c.color & 0x00FFFFFFu);
    EXPECT_EQ(heal.crosses, c.crosses);
    EXPECT_EQ(heal.sparkle_ticks, c.ticks);
    EXPECT_EQ(Spread(&heal), c.spread);
    EXPECT_EQ(heal.particle_size, 1.5f);
    EXPECT_EQ(heal.position, kFeet);
    EXPECT_EQ(sounds, (std::vector<std::string>{"ef071"}));
  }
  set_effect_sound_observer({});

  effect_test::ResetEffectEngine();
  SEffectRequest request;
  request.id = 281;
  request.position = kFeet;
  request.scale = 0.5f;
  // This heal is in no list, so the caller is its owner and the unique_ptr deletes it.
  const std::unique_ptr<CEffect> held(DispatchEffect(&request, arms));
  const auto* simple = dynamic_cast<const CSimpleHeal*>(held.get());
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->listIndex, -1);
  EXPECT_EQ(simple->rgb, 0x5050F0u);
  EXPECT_EQ(simple->alpha, 200);
  EXPECT_EQ(simple->sparkle_ticks, 2);
  EXPECT_EQ(simple->particle_size, 0.5f);
  EXPECT_EQ(simple->position, kFeet);
}

TEST(FxHealRandomOrder, HelixCrossAndBall) {
  using fx_test::made_t;
  using fx_test::random_order_t;
  // Both forms draw life, size, rotation and sink in that order. A cross goes on to draw a spin
  // direction, a spin amount and an opacity, so the next particle's draws start later than for a
  // ball.
  const fx_test::random_order_case_t cases[] = {
      {"cross",
       [] { UpdateAt(*new CHeal(kFeet, 0xC85050F0, 0, true, 1.0f, 2.0f), 0.02, 0.02); },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 2u);
         for (const CBillboard* cross : made.billboards) {
           // Crosses live 2.2 times as long as balls. The comparison is exact, so this arithmetic
           // must match the effect's term for term, not just in value on paper.
           const double life = (0.5f + 0.3f * reference.Uniform()) * 2.2f;
           const float half = (0.4f + 0.6f * reference.Uniform()) * 2.0f;
           const float rotation = 6.2831855f * reference.UniformBelowOne();
           const float sink = -0.5f - 0.5f * reference.Uniform();
           // An odd draw turns the cross the negative way, and the amount below lies between half
           // a turn and a full one.
           const float sign = (reference.U32() & 1u) != 0 ? -1.0f : 1.0f;
           const float turns = 2.0f * 3.1415927f - 3.1415927f * reference.Uniform();
           // The remainder plus 128 runs from 128 to 254. Multiplying by 200 before the
           // whole-number division by 255 gives levels of 100 to 199; dividing first would give
           // zero.
           const uint32_t level = (reference.U32() % 127u + 128u) * 200u / 255u;
           EXPECT_EQ(cross->life, life);
           EXPECT_EQ(cross->desc.width, half);
           EXPECT_EQ(cross->desc.height, half);
           EXPECT_EQ(cross->desc.rotation, rotation);
           EXPECT_EQ(cross->desc.color, 0x005050F0u);
           EXPECT_EQ(cross->positionTrack.callback, MotionRate3);
           EXPECT_EQ(cross->positionTrack.parameter, EaseSquare);
           EXPECT_EQ(cross->positionTrack.a[1], sink);
           EXPECT_EQ(cross->rotationTrack.a[0], rotation + sign * turns);
           EXPECT_EQ(cross->alphaTrack.a[0], static_cast<float>(level) / 255.0f);
         }
       }},
      {"ball",
       [] { UpdateAt(*new CHeal(kFeet, 0xC828C828, 0, false, 1.0f, 1.0f), 0.02, 0.02); },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 2u);
         for (const CBillboard* ball : made.billboards) {
           const double life = 0.5f + 0.3f * reference.Uniform();
           const float half = 0.4f + 0.6f * reference.Uniform();
           const float rotation = 6.2831855f * reference.UniformBelowOne();
           const float sink = -0.5f - 0.5f * reference.Uniform();
           EXPECT_EQ(ball->life, life);
           EXPECT_EQ(ball->desc.width, half);
           EXPECT_EQ(ball->desc.rotation, rotation);
           EXPECT_EQ(ball->positionTrack.a[1], sink);
         }
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

}  // namespace
