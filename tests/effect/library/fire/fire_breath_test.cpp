/*
 * Launches fire breaths and fire bursts and reads back the objects they leave behind. Breaths join
 * the engine's effect list, so they are counted there and stepped through a collector. A burst is
 * handed to its caller instead, so the test owns it and steps it by hand: a carrier flies first,
 * then eight bolts take its place. Both tables reset the engine before each row, because breaths
 * left from the row before would spoil the counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_update.h"
#include "effect/library/fire/fire_breath.h"
#include "effect/library/fire/fire_burst.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

const D3DXVECTOR3 kSource(0.0f, 2.0f, 0.0f);

// Drives an effect that the test holds itself. The clock moves before the call, so Update sees the
// time reached at the end of the step; a false return means the effect is over.
bool RunRaw(CEffect& effect, double dt) {
  effect.elapsed += dt;
  return effect.Update(dt);
}

class FxBreath : public effect_census::EffectLibraryTest {};

TEST_F(FxBreath, FanCountsFiveDirectionsPerWave) {
  struct row_t {
    float seconds;
    size_t breaths;
  };
  // Five breaths make one wave: 0.5 s gives two waves and 0.6 s three. Zero, negative and NaN
  // lengths still give one, and huge or infinite lengths stop at 64 waves, which is 320 breaths.
  const row_t rows[] = {
      {0.5f, 10}, {0.1f, 5}, {0.0f, 5}, {-3.0f, 5}, {0.6f, 15}, {std::numeric_limits<float>::quiet_NaN(), 5},
      {1e30f, 5 * 64}, {std::numeric_limits<float>::infinity(), 5 * 64},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.seconds);
    effect_test::ResetEffectEngine();
    LaunchFireBreathFan(kSource, D3DXVECTOR3(10.0f, 2.0f, 0.0f), 1.0f, 2, row.seconds);
    const auto breaths = ListedEffects<CFireBreath>();
    ASSERT_EQ(breaths.size(), row.breaths);
    EXPECT_EQ(breaths[0]->color, 0xc86464c8u);
    EXPECT_TRUE(breaths[0]->puffs_in_layer3);
  }
}

TEST_F(FxBreath, FanSpreadsThirtySixDegreesEitherSide) {
  LaunchFireBreathFan(kSource, D3DXVECTOR3(0.0f, 2.0f, 10.0f), 1.0f, 9, 0.1f);
  const auto breaths = ListedEffects<CFireBreath>();
  ASSERT_EQ(breaths.size(), 5u);
  EXPECT_EQ(breaths[0]->color, 0xc8c85032u);
  for (size_t k = 0; k < 5; ++k) {
    const D3DXVECTOR3 w = breaths[k]->end - kSource;
    const float degrees = std::atan2(w.x, w.z) * 180.0f / 3.1415927f;
    // Neighbours stand 18 degrees apart around the middle breath, so k = 0 to 4 gives 36, 18, 0,
    // 18, 36. The absolute values leave open which side the sweep starts from.
    EXPECT_NEAR(std::fabs(degrees), std::fabs(18.0f * (static_cast<float>(k) - 2.0f)), 1e-3f) << k;
    EXPECT_NEAR(breaths[k]->duration, 0.1, 1e-6);
  }
}

TEST_F(FxBreath, BreathFiftyAwayDropsFiftyPuffsGrowingOnTheWay) {
  effect_census::Collector<CFireBreath> kept({3, 5});
  std::make_unique<CFireBreath>(kSource, D3DXVECTOR3(50.0f, 2.0f, 0.0f), 1.0f, 0xc8c85032, true, 0.0).release();
  kept.Frames(1, 0.0);
  int frames = 0;
  // A step of 1/64 s is exact in binary, so 32 steps add up to exactly 0.5 s. The cap of 100
  // frames stops a breath that never ends from hanging the test.
  while (!ListedEffects<CFireBreath>().empty() && frames < 100) {
    kept.Frames(1, 1.0 / 64.0);
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  const auto puffs = kept.Of<CBillboard>(3);
  ASSERT_EQ(puffs.size(), 50u);
  // The first puff may be at most 0.096 wide and the last must be at least 0.2744, so passing both
  // proves growth whatever the random sizes were.
  EXPECT_LE(puffs.front()->desc.width, 0.2f * 0.8f * 0.6f);
  EXPECT_GE(puffs.back()->desc.width, 0.98f * 0.7f * 0.4f);
  EXPECT_TRUE(kept.Of<CBillboard>(5).empty());
}

TEST_F(FxBreath, BurstShotDownFromNineTravelsNineInHalfASecond) {
  SEffectRequest request;
  request.position = D3DXVECTOR3(1.0f, 9.0f, 0.0f);
  request.param1 = SEffectParam::FromFloat(0.5f);
  request.scale = 1.0f;
  std::unique_ptr<CFireBurst> burst(LaunchFireBurst(request, 0xc8c85032));
  ASSERT_NE(burst->carrier, nullptr);
  EXPECT_DOUBLE_EQ(burst->carrier->life, 0.5);
  EXPECT_NEAR(burst->carrier->positionTrack.a[1], 0.0f, 1e-5f);
  RunRaw(*burst, 0.0);
  // After the zero step, 32 steps of 1/64 s reach the carrier's life of 0.5 s exactly; that step
  // drops the carrier and makes the bolts.
  for (int i = 0; i < 32; ++i) RunRaw(*burst, 1.0 / 64.0);
  EXPECT_EQ(burst->carrier, nullptr);
  ASSERT_EQ(burst->bolts.size(), 8u);
  const float first = std::atan2(burst->bolts[0]->positionTrack.a[1] - burst->bolts[0]->desc.position.y,
                                 burst->bolts[0]->positionTrack.a[0] - burst->bolts[0]->desc.position.x);
  // The ring starts at 0 or at 22.5 degrees. The loop below measures from whichever was taken, 45
  // degrees per bolt.
  EXPECT_TRUE(std::fabs(first) < 1e-5f || std::fabs(first - 3.1415927f / 8.0f) < 1e-5f) << first;
  for (size_t i = 0; i < 8; ++i) {
    const CBillboard& bolt = *burst->bolts[i];
    const float dx = bolt.positionTrack.a[0] - bolt.desc.position.x;
    const float dy = bolt.positionTrack.a[1] - bolt.desc.position.y;
    EXPECT_NEAR(std::hypot(dx, dy), 30.0f, 1e-3f);
    const float angle = first + static_cast<float>(i) * 3.1415927f / 4.0f;
    EXPECT_NEAR(dx, 30.0f * std::cos(angle), 1e-3f) << i;
  }
  double lived = 0.0;
  while (RunRaw(*burst, 1.0 / 64.0) && lived < 5.0) lived += 1.0 / 64.0;
  EXPECT_NEAR(lived, 1.5, 0.02);
}

TEST_F(FxBreath, LevelBurstBurstsAtOnceWhereItStarts) {
  SEffectRequest request;
  request.position = D3DXVECTOR3(1.0f, 9.0f, 0.0f);
  request.param1 = SEffectParam::FromFloat(0.0f);
  std::unique_ptr<CFireBurst> burst(LaunchFireBurst(request, 0xc8c85032));
  RunRaw(*burst, 0.0);
  EXPECT_EQ(burst->carrier, nullptr);
  ASSERT_EQ(burst->bolts.size(), 8u);
  // With no flight time the bolts start at the request's own height, one unit nearer along
  // negative z.
  EXPECT_EQ(burst->bolts[0]->desc.position, D3DXVECTOR3(1.0f, 9.0f, -1.0f));
}

class FxBreathArms : public effect_census::EffectLibraryTest {
 protected:
  void SetUp() override {
    EffectLibraryTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  CEffectArmTable arms_;
};

TEST_F(FxBreathArms, BurstsComeBackHeldAndBreathsGoToTheList) {
  struct row_t {
    int32_t id;
    bool held;
    size_t breaths;
  };
  const row_t rows[] = {{121, true, 0}, {122, true, 0}, {123, true, 0}, {124, true, 0}, {125, true, 0},
                        {216, false, 3}, {217, false, 3}, {218, false, 3}, {219, false, 3}, {462, false, 15}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = D3DXVECTOR3(0.0f, 6.0f, 0.0f);
    request.target = D3DXVECTOR3(5.0f, 0.0f, 0.0f);
    request.param1 = SEffectParam::FromFloat(0.6f);
    std::unique_ptr<CEffect> held(DispatchEffect(&request, arms_));
    // A cast of null gives null, so this also holds for the ids whose breaths went to the list and
    // left nothing to hold.
    EXPECT_EQ(dynamic_cast<CFireBurst*>(held.get()) != nullptr, row.held);
    if (held != nullptr) { EXPECT_EQ(held->listIndex, -1); }
    EXPECT_EQ(ListedEffects<CFireBreath>().size(), row.breaths);
  }
}

}  // namespace
