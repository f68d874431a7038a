// Petal and maple blade strikes: the ring's colour sets and timing, the maple bursts, the slash
// streak's angle rules, and the ids through their arms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/petals/petal_blades.h"
#include "effect/library/petals/sakura.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;

constexpr float kPi = 3.1415927f;

using FxPetalBlades = EffectLibraryTest;

// Each of the 24 strikes makes a petal shower and a slash in the same colour, the slash with the
// lower alpha, 0x96 against 0xF0.
TEST_F(FxPetalBlades, TheRingCyclesItsFourColourSetsEveryFourStrikes) {
  PlayPetalBladeRing(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  const std::vector<CSakura*> showers = ListedEffects<CSakura>();
  const std::vector<CKnifeSkill*> slashes = ListedEffects<CKnifeSkill>();
  ASSERT_EQ(showers.size(), 24u);
  ASSERT_EQ(slashes.size(), 24u);
  constexpr uint32_t kBright[4] = {0xF0C86496, 0xF0643296, 0xF0C83232, 0xF0FFFFFF};
  constexpr uint32_t kSoft[4] = {0x96C86496, 0x96643296, 0x96C83232, 0x96FFFFFF};
  for (const CSakura* shower : showers) {
    // The strike number is recovered from the delay, so the order of the list does not matter. A
    // delay of 0.15 s is strike 5, which takes set 5 % 4 = 1. Rounding is needed because the
    // division can land just below a whole number.
    const int i = static_cast<int>(std::lround(-shower->elapsed / 0.03));
    SCOPED_TRACE(i);
    EXPECT_EQ(shower->color, kBright[i % 4]);
    EXPECT_EQ(shower->petalTotal, 20);
    EXPECT_FALSE(shower->settles);
    // The petals end 9.6 below the centre of their own strike, wherever on the ring that is.
    EXPECT_EQ(shower->endHeight, shower->center.y - 1.6f - 8.0f);
  }
  for (const CKnifeSkill* slash : slashes) {
    const int i = static_cast<int>(std::lround(-slash->elapsed / 0.03));
    EXPECT_EQ(slash->colour, kSoft[i % 4]);
    EXPECT_EQ(slash->length, 60.0f);
  }
}

// The streak of a slash: the one quad living 0.2 s that starts 0.03 s wide.
CPrimitive* Streak(float size) {
  // The width is compared exactly with the product of 0.03 and the size, 0.06 for a size of 2.
  // Without a match the result is null, so callers have to check it before use.
  for (CPrimitive* p : Billboards<CPrimitive>(5)) {
    if (p->life == 0.2 && p->desc.width == 0.03f * size) return p;
  }
  return nullptr;
}

// A negative angle first gets 360 added; a negative mirror value then turns it into 360 minus
// itself. So -30 becomes 330 and, mirrored, 30. In the other order the mirrored -30 would come out
// as 390.
TEST_F(FxPetalBlades, ASlashAngleIsWrappedThenMirrored) {
  const struct {
    float angle;
    float mirror;
    float degrees;
  } rows[] = {{30.0f, 0.0f, 30.0f}, {-30.0f, 0.0f, 330.0f}, {-30.0f, -1.0f, 30.0f}, {90.0f, -1.0f, 270.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.angle << " " << row.mirror);
    effect_test::ResetEffectEngine();
    const D3DXVECTOR3 q(1.0f, 2.0f, 3.0f);
    PlaySlashStreak(q, 2.0f, row.angle, row.mirror, 6.0f, 0.15);
    CPrimitive* streak = Streak(2.0f);
    ASSERT_NE(streak, nullptr);
    // The expected angle is measured from the vertical, which is why the sine belongs to x and the
    // cosine to y.
    const float alpha = row.degrees * kPi / 180.0f;
    EXPECT_NEAR(streak->axis.x, std::sin(alpha), 1e-5f);
    EXPECT_NEAR(streak->axis.y, std::cos(alpha), 1e-5f);
    // It starts 5 (s + f) back along the slash and sweeps through the point.
    EXPECT_NEAR(streak->desc.position.x, q.x - 40.0f * std::sin(alpha), 1e-4f);
    EXPECT_NEAR(streak->desc.rotation, alpha + kPi, 1e-5f);
    EXPECT_EQ(streak->elapsed, -0.15);
  }
}

TEST_F(FxPetalBlades, EachIdMakesItsStrikes) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterPetalBladeArms, arms));
  // Resets the engine before each dispatch, so the counts after it belong to that id alone. All
  // ids get the same request, and none may hand an effect back.
  const auto dispatch = [&](int32_t id) {
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = id;
    request.position = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    request.scale = 3.0f;
    request.param1 = SEffectParam::FromFloat(0.5f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  };

  dispatch(592);  // one maple burst of size 5
  ASSERT_EQ(ListedEffects<CSakura>().size(), 4u);
  for (const CSakura* shower : ListedEffects<CSakura>()) {
    EXPECT_EQ(shower->textureName, "maple");
    EXPECT_EQ(shower->throwDistance, 12.0f);
    EXPECT_EQ(shower->petalSize, 0.08f * 5.0f);
    EXPECT_EQ(shower->endHeight, -3.0f);
  }

  dispatch(594);  // four bursts of size 4, 0.1 s apart, and a smoke ball
  // Each burst is four showers, as the single burst above shows, so four bursts make 16.
  EXPECT_EQ(ListedEffects<CSakura>().size(), 16u);
  EXPECT_EQ(ListedEffects<CSmokeBall>().size(), 1u);

  dispatch(596);  // ten balls on a circle of the scale's radius
  const std::vector<CBillboard*> balls = Billboards(5);
  ASSERT_EQ(balls.size(), 10u);
  for (const CBillboard* ball : balls) {
    // The distance is taken in the ground plane, and the expected radius is the scale of the
    // request, 3.
    const float r = std::hypot(ball->desc.position.x, ball->desc.position.z);
    EXPECT_NEAR(r, 3.0f, 1e-4f);
  }

  dispatch(597);  // nine streaks, 0.15 s apart
  size_t streaks = 0;
  // The width of 0.24 is 0.03 times a size of 8, following the same rule as Streak.
  for (const CPrimitive* p : Billboards<CPrimitive>(5)) streaks += p->life == 0.2 && p->desc.width == 0.24f ? 1 : 0;
  EXPECT_EQ(streaks, 9u);
}

}  // namespace
