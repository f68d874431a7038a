// Poison bubbles, the rising column and the blood sprays: the draw order of a bubble tick, the
// bubbles' direction and timeline, what a column of scale 0 still makes, the sprays' sizes and
// every id through its arm.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/status/poison_blood.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using effect_census::RunFrames;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr int kSheetLayer = 2;
constexpr int kGlowLayer = 5;
constexpr float kPi = 3.14159265f;
const D3DXVECTOR3 kTarget(1.0f, 2.0f, 3.0f);

// The default tolerance suits positions a few units from the origin; matrix and direction checks
// pass a tighter one.
void ExpectNear3(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Reads the end point of a position track, kept in the first three floats of its array.
D3DXVECTOR3 TrackTarget(const float* a) { return D3DXVECTOR3(a[0], a[1], a[2]); }

// Turns the up axis by the matrix. A translation in the matrix would show as well, because
// D3DXVec3TransformCoord treats its input as a point.
D3DXVECTOR3 TurnedUp(const D3DXMATRIX& m) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &up, &m);
  return turned;
}

TEST(FxPoisonRandomOrder, BubbleTickDrawsSizeThenAngleSpreadAndReachPerBubble) {
  const D3DXVECTOR3 direction(0.0f, 0.6f, 0.8f);
  const fx_test::random_order_case_t cases[] = {
      {"bubble tick",
       [=] {
         auto* poison = new CBubblePoison(kTarget, direction, 0xC832C832, 2.0f);
         // The time is set by hand to 0.1 s so that the update reaches exactly one tick, which
         // makes ten bubbles.
         poison->elapsed = 0.1;
         poison->Update(0.1);
       },
       [=](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 10u);
         // The spawning lambda kept no pointer, so the effect is found again through the list, and
         // its matrix is read from there.
         const CBubblePoison* poison = ListedEffects<CBubblePoison>().front();
         for (const CBillboard* made_bubble : made.billboards) {
           const auto* bubble = dynamic_cast<const CBBSprite*>(made_bubble);
           ASSERT_NE(bubble, nullptr);
           // The half size is not multiplied by the effect's scale of 2, but the reach drawn last
           // is, giving 1.6 to 2.4.
           const float half = reference.UniformIn(0.6f, 1.0f);
           const float a = 6.2831855f * reference.UniformBelowOne();
           const float spread = 0.6f * reference.Uniform();
           const float k = 2.0f * reference.UniformIn(0.8f, 1.2f);
           D3DXVECTOR3 across;
           // A point on the unit circle around the up axis. The matrix turns up onto the blowing
           // direction, so the turned point is perpendicular to that direction, as the dot product
           // confirms.
           const D3DXVECTOR3 round(std::cos(a), 0.0f, std::sin(a));
           D3DXVec3TransformCoord(&across, &round, &poison->spread_matrix);
           EXPECT_NEAR(D3DXVec3Dot(&across, &direction), 0.0f, 1e-5f);
           EXPECT_FLOAT_EQ(bubble->desc.width, half);
           EXPECT_FLOAT_EQ(bubble->desc.height, half);
           EXPECT_EQ(bubble->desc.color, 0xC832C832u);
           EXPECT_EQ(bubble->layer, kSheetLayer);
           EXPECT_FALSE(bubble->depthTest);
           EXPECT_DOUBLE_EQ(bubble->life, 0.7);
           EXPECT_EQ(bubble->sheet.mode, SSpriteSheet::kHoldLast);
           EXPECT_EQ(bubble->sheet.columns, 2u);
           EXPECT_EQ(bubble->sheet.frameCount, 4u);
           // The reach multiplies the sideways part too, so bubbles spread in a cone: with k = 2
           // and a spread of 0.3 a bubble ends 2 along the direction and 0.6 beside it.
           ExpectNear3(TrackTarget(bubble->positionTrack.a), kTarget + k * (direction + spread * across));
         }
       }},
      {"blood spray",
       [] { SpawnBloodSpray(kTarget, 3.0f); },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 25u);
         // The twenty-fifth sprite is the splash. The reference takes no values for it, so it must
         // draw none.
         for (int i = 0; i < 24; ++i) {
           SCOPED_TRACE(i);
           const D3DXVECTOR3 d = reference.UnitVector();
           // The square root pushes the drops outwards: a draw of 0.25 already gives half of the
           // 3.8 limit, 1.9.
           const float rho = std::sqrt(reference.Uniform()) * 3.8f;
           const float half = 0.5f + 0.5f * reference.Uniform();
           const CBillboard& drop = *made.billboards[i];
           ExpectNear3(drop.desc.position, kTarget + rho * d);
           EXPECT_FLOAT_EQ(drop.desc.width, half);
           EXPECT_FLOAT_EQ(drop.sizeTrack.a[0], 2.0f * half);
           // The drops start one after another, the first after 0.28 s and the last, number 23,
           // after 0.74 s.
           EXPECT_NEAR(drop.elapsed, -(0.28 + 0.02 * i), 1e-12);
         }
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

using FxPoison = EffectLibraryTest;

TEST_F(FxPoison, TheSpreadMatrixTurnsTheUpAxisOntoTheBlowingDirection) {
  // Straight up and straight down are included because the cross product with the up axis vanishes
  // there and gives no axis to turn about.
  const D3DXVECTOR3 directions[] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
                                    {0.0f, 1.0f, 0.0f}, {0.6f, -0.8f, 0.0f}};
  for (const D3DXVECTOR3& direction : directions) {
    SCOPED_TRACE(testing::Message() << direction.x << ", " << direction.y << ", " << direction.z);
    const CBubblePoison poison(kTarget, direction, 0xC832C832, 1.0f);
    ExpectNear3(TurnedUp(poison.spread_matrix), direction, 1e-5f);
  }
}

TEST_F(FxPoison, AxisAngleBetweenFallsBackToAPerpendicularAxisForParallelVectors) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const struct {
    D3DXVECTOR3 from;
    D3DXVECTOR3 to;
    D3DXVECTOR3 axis;
    float angle;
  } cases[] = {
      {up, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, kPi / 2.0f},
      {up, up, {-1.0f, 0.0f, 0.0f}, 0.0f},
      {up, -up, {-1.0f, 0.0f, 0.0f}, kPi},
      {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, kPi},
      {up, {0.6f, -0.8f, 0.0f}, {0.0f, 0.0f, -0.6f}, kPi - std::asin(0.6f)},
  };
  for (const auto& row : cases) {
    D3DXVECTOR3 axis;
    // The expected angles are 0 or more, so -1 exposes an angle that was never written.
    float angle = -1.0f;
    const D3DXVECTOR3 returned = AxisAngleBetween(&axis, &angle, row.from, row.to);
    ExpectNear3(axis, row.axis, 1e-6f);
    EXPECT_EQ(returned, axis);
    EXPECT_NEAR(angle, row.angle, 1e-6f);
  }
}

TEST_F(FxPoison, TenBubblesPerTenthOfASecondAndTheTenthBurstEndsIt) {
  // A bubble lives 0.7 s, so the early ones are gone by the end; the total has to be gathered
  // while the frames run.
  effect_census::Collector<CBubblePoison> seen({kSheetLayer});
  new CBubblePoison(kTarget, D3DXVECTOR3(0.0f, 0.0f, 1.0f), 0xC8C86432, 1.0f);
  seen.Frames(1, 0.0);
  EXPECT_TRUE(seen.particles.empty());
  // At 0.25 s the ticks at 0.1 and 0.2 s are due, ten bubbles each.
  seen.Frames(1, 0.25);  // a frame across two ticks
  EXPECT_EQ(seen.particles.size(), 20u);
  // At 0.75 s seven ticks have passed and the effect is still listed. The frame to 1.0 s makes the
  // last three bursts and removes it at once.
  seen.Frames(2, 0.25);
  EXPECT_EQ(ListedEffects<CBubblePoison>().size(), 1u);
  seen.Frames(1, 0.25);
  EXPECT_TRUE(ListedEffects<CBubblePoison>().empty());
  EXPECT_EQ(seen.particles.size(), 100u);
}

TEST_F(FxPoison, ARisingColumnOfScaleZeroStillRisesAndItsGlowsStayEmpty) {
  SEffectRequest request;
  request.id = 141;
  request.position = kTarget;
  // The scale reaches only the two glows at the end; the twenty streaks take their size from their
  // index.
  request.scale = 0.0f;
  LaunchRisingColumn(request);
  const std::vector<CBillboard*> made = Billboards(kGlowLayer);
  ASSERT_EQ(made.size(), 22u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const CBillboard& streak = *made[i];
    // The stored width is a half width, so it is doubled. Streak 0 has no width, streak 10 is 0.45
    // to 0.55 wide and grows to a height five times that, 2.25 to 2.75.
    const float w = 2.0f * streak.desc.width;
    EXPECT_GE(w, 0.05f * i * 0.9f - 1e-6f);
    EXPECT_LE(w, 0.05f * i * 1.1f + 1e-6f);
    EXPECT_FLOAT_EQ(streak.sizeTrack.a[1], 5.0f * w);
    EXPECT_FLOAT_EQ(streak.desc.pivotY, -1.0f);
    // Neighbouring streaks make half a turn in opposite directions, the odd ones in the positive
    // sense.
    EXPECT_FLOAT_EQ(streak.rotationTrack.a[0], i % 2 == 1 ? kPi : -kPi);
    EXPECT_NEAR(streak.elapsed, -0.05 * i, 1e-12);
    EXPECT_GE(streak.life, 0.4);
    EXPECT_LT(streak.life, 0.5);
  }
  for (int k = 20; k < 22; ++k) {
    EXPECT_EQ(made[k]->sizeTrack.a[0], 0.0f);
    EXPECT_EQ(made[k]->sizeTrack.a[1], 0.0f);
    EXPECT_DOUBLE_EQ(made[k]->life, 1.5);
  }
}

using FxPoisonArms = EffectLibraryTest;

TEST_F(FxPoisonArms, EveryIdIsTakenOnceAndStartsItsBubblesOrBlood) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterPoisonBloodArms, arms));
  // With a scale of 9 the splash sizes are easy to follow: 2.8 for id 26, and 8.4 for ids 514 and
  // 467.
  const float s = 9.0f;
  // The splash's half size: 2.8 of a third of the spray's scale.
  const struct {
    int32_t id;
    size_t sprites;
    float splash;
  } blood[] = {{26, 25, 2.8f * s / 9.0f}, {514, 25, 2.8f * s / 3.0f}, {467, 1, 2.8f * s / 3.0f}};
  for (const auto& row : blood) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kTarget;
    request.scale = s;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CBBSprite*> made = Billboards<CBBSprite>(kSheetLayer);
    ASSERT_EQ(made.size(), row.sprites);
    // The splash is made after the drops, so it is the last sprite; for id 467 it is the only one.
    // It starts at once, while the drops wait.
    EXPECT_FLOAT_EQ(made.back()->desc.width, row.splash);
    EXPECT_EQ(made.back()->elapsed, 0.0);
    EXPECT_EQ(made.back()->sheet.columns, 4u);
    EXPECT_EQ(made.back()->sheet.firstFrame, 0);
  }
  // Facing is a yaw: 0 blows along +z, pi/2 along +x.
  const struct {
    int32_t id;
    float facing;
    uint32_t color;
    D3DXVECTOR3 direction;
  } bubbles[] = {{578, 0.0f, 0xC832C832, {0.0f, 0.0f, 1.0f}}, {579, kPi / 2.0f, 0xC8C86432, {1.0f, 0.0f, 0.0f}}};
  for (const auto& row : bubbles) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kTarget;
    request.scale = 2.0f;
    // The x member carries an angle in radians here, not a component of a vector.
    request.direction.x = row.facing;
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CBubblePoison*> made = ListedEffects<CBubblePoison>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->color, row.color);
    ExpectNear3(made[0]->direction, row.direction, 1e-6f);
    RunFrames(1, 0.0);
    // The frame of 0.1 s reaches one tick, so ten bubbles are expected.
    RunFrames(1, 0.1);
    const std::vector<CBBSprite*> sprites = Billboards<CBBSprite>(kSheetLayer);
    ASSERT_EQ(sprites.size(), 10u);
    for (const CBBSprite* bubble : sprites) {
      const D3DXVECTOR3 blown = TrackTarget(bubble->positionTrack.a) - kTarget;
      // The sideways spread is perpendicular to the direction and drops out of the dot product,
      // leaving the reach alone, 1.6 to 2.4 at scale 2.
      const float along = D3DXVec3Dot(&blown, &row.direction);
      EXPECT_GE(along, 2.0f * 0.8f - 1e-5f);
      EXPECT_LE(along, 2.0f * 1.2f + 1e-5f);
    }
  }
  effect_test::ResetEffectEngine();
  SEffectRequest column;
  column.id = 141;
  column.position = kTarget;
  EXPECT_EQ(DispatchEffect(&column, arms), nullptr);
  // The scale is left at the request's default, and the column again makes twenty streaks and two
  // glows.
  EXPECT_EQ(Billboards(kGlowLayer).size(), 22u);
}

}  // namespace
