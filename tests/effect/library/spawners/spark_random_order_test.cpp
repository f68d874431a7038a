// The spark, glow and smoke bursts take their random values in the order they are meant to:
// each row makes a burst from a seeded engine and rebuilds a few of its particles' values from a
// copy of the engine drawn in that order; the engine must end where the copy ends.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/library/spawners/spark_arms.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr float kTwoPiF = 6.2831855f;
// The three components differ, so a result with two axes swapped cannot match by accident.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Takes a pointer to the first of three consecutive floats, so one helper reads both a track's
// array and a vector through its x member. The tolerance is absolute, 1e-4 per component.
void ExpectNear3(const float* actual, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(actual[0], expected.x, 1e-4f);
  EXPECT_NEAR(actual[1], expected.y, 1e-4f);
  EXPECT_NEAR(actual[2], expected.z, 1e-4f);
}

// One ring spark as the reference draws it: a, len, the travel, then the stagger.
void CheckRingSpark(random_order_t& reference, const CBillboard& made, float scale, float w, double lifetime,
                    double delay, bool upright) {
  // The draws stand in separate statements because C++ leaves the evaluation order of operands and
  // arguments largely open. The reference is shared with the sparks that follow, so a draw added,
  // dropped or moved here shifts their expected values too.
  const float a = kTwoPiF * reference.Uniform();
  const float len = (0.8f + 0.4f * reference.Uniform()) * scale;
  const float travel = (-1.2f - 0.6f * reference.Uniform()) * scale;
  const double stagger = reference.Unit();
  // A billboard of another type makes this reference cast throw std::bad_cast, which ends the test
  // before a field is misread.
  const auto& spark = dynamic_cast<const CPrimitive&>(made);
  EXPECT_FLOAT_EQ(spark.rotation, a);
  // With scale 1.5, w 0.5 and a second draw of 0.5, len is 1.5: the width goes from 0.1575 to a
  // third of that, 0.0525, while the height grows from 0 to 1.5.
  EXPECT_FLOAT_EQ(spark.width, 0.21f * len * w);
  EXPECT_FLOAT_EQ(spark.sizeTrack.a[0], 0.07f * len * w);
  EXPECT_FLOAT_EQ(spark.sizeTrack.a[1], len);
  EXPECT_EQ(spark.height, 0.0f);
  EXPECT_DOUBLE_EQ(spark.life, 0.35 * lifetime);
  // A negative elapsed is time still to wait. A delay of 0.1, a lifetime of 0.8 and a stagger of
  // 0.5 give -0.12.
  EXPECT_DOUBLE_EQ(spark.elapsed, -(delay + 0.05 * lifetime * stagger));
  // The same angle is laid in the xy plane for an upright ring and in the xz plane for a flat one:
  // at a = 0 the spark points along +y or along +z.
  const D3DXVECTOR3 direction =
      upright ? D3DXVECTOR3(std::sin(a), std::cos(a), 0.0f) : D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a));
  ExpectNear3(&spark.axis.x, direction);
  // The travel is negative, so the target lies on the far side of kAt from where the axis points.
  // At scale 1.5 with a draw of 0.5 it is -2.25, and a flat spark at a = 0 heads for (1, 2, 0.75).
  ExpectNear3(spark.positionTrack.a, kAt + direction * travel);
  EXPECT_TRUE(spark.alignToAxis);
  EXPECT_TRUE(spark.faceCameraAroundAxis);
  EXPECT_FALSE(spark.depthTest);
}

// One burst spark: a, start width, length, travel, the direction's two angles, the stagger.
void CheckBurstSpark(random_order_t& reference, const CBillboard& made, float widthShare, float lengthShare, float w,
                     float lengthScale, double lifetime, double delay) {
  const float a = kTwoPiF * reference.Uniform();
  // Width and length have scales of their own. For the glow spark row the start width lies between
  // 0.105 and 0.1575 and the length between 0.748 and 1.122.
  const float start = widthShare * (1.4f + 0.7f * reference.Uniform()) * w;
  const float length = lengthShare * (0.4f + 0.2f * reference.Uniform()) * lengthScale;
  // The travel follows the length scale but not lengthShare, so bursts with different shares still
  // cover the same range of distances.
  const float travel = (-1.2f - 0.6f * reference.Uniform()) * lengthScale;
  // The direction takes its two angles between the travel and the stagger. Building it any later
  // would hand its values to the stagger.
  const D3DXVECTOR3 direction = reference.UnitVector();
  const double stagger = reference.Unit();
  const auto& spark = dynamic_cast<const CPrimitive&>(made);
  EXPECT_FLOAT_EQ(spark.rotation, a);
  EXPECT_FLOAT_EQ(spark.width, start);
  EXPECT_FLOAT_EQ(spark.sizeTrack.a[0], start / 3.0f);
  EXPECT_FLOAT_EQ(spark.sizeTrack.a[1], length);
  EXPECT_DOUBLE_EQ(spark.elapsed, -(delay + 0.05 * lifetime * stagger));
  ExpectNear3(&spark.axis.x, direction);
  ExpectNear3(spark.positionTrack.a, kAt + direction * travel);
}

// One ball of a glow burst: lifetime, half size, speed, direction.
void CheckGlowBall(random_order_t& reference, const CBillboard& ball, float scale) {
  const double lifetime = 0.35 + 0.15 * reference.Unit();
  // The half size ignores the scale, while the speed on the next line is multiplied by it. Both
  // still take one draw each.
  const float half = 0.2f + 0.3f * reference.Uniform();
  const float speed = (0.6f + 0.6f * reference.Uniform()) * scale;
  const D3DXVECTOR3 direction = reference.UnitVector();
  EXPECT_DOUBLE_EQ(ball.life, lifetime);
  EXPECT_FLOAT_EQ(ball.width, half);
  // The target is an offset without kAt, unlike the sparks' targets. At scale 2 the slowest ball
  // has speed 1.2, so it reaches 3 along its direction, plus a lift of 3.6.
  ExpectNear3(ball.positionTrack.a, direction * (2.5f * speed) + D3DXVECTOR3(0.0f, 1.8f * scale, 0.0f));
  EXPECT_EQ(ball.positionTrack.b[1], -20.0f);
}

TEST(FxSparkRandomOrder, BurstsDrawTheirValuesInOrder) {
  const fx_test::random_order_case_t rows[] = {
      {"hit sparks, count 0, draw nothing", [] { SpawnHitSparks(kAt, 0xFFFFFFFF, 1.0f, 0, 1.0f, 0.8, 0.0); },
       [](random_order_t&, const made_t& made) { EXPECT_TRUE(made.billboards.empty()); }},
      {"hit sparks, a negative count draws nothing", [] { SpawnHitSparksAround(kAt, 0xFFFFFFFF, 1.0f, -3, 1.0f, 0.8, 0.0); },
       [](random_order_t&, const made_t& made) { EXPECT_TRUE(made.billboards.empty()); }},
      {"hit sparks", [] { SpawnHitSparks(kAt, 0xF0C83232, 1.5f, 3, 0.5f, 0.8, 0.1); },
       [](random_order_t& reference, const made_t& made) {
         // A failed size check returns from the lambda, so the checks below it do not run on a
         // wrong number of billboards.
         ASSERT_EQ(made.billboards.size(), 3u);
         // One reference runs through the whole loop, so the billboards have to be visited in the
         // order they were made.
         for (const CBillboard* spark : made.billboards) CheckRingSpark(reference, *spark, 1.5f, 0.5f, 0.8, 0.1, false);
       }},
      {"hit sparks around", [] { SpawnHitSparksAround(kAt, 0xF0C83232, 2.0f, 2, 1.0f, 1.0, 0.0); },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 2u);
         for (const CBillboard* spark : made.billboards) CheckRingSpark(reference, *spark, 2.0f, 1.0f, 1.0, 0.0, true);
       }},
      {"glow spark burst", [] { SpawnGlowSparkBurst(kAt, 0x8CC86432, 0.15f, 1.1f, 8, 0.6, 0.07); },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 8u);
         for (const CBillboard* spark : made.billboards) {
           // The shares 0.5 and 1.7 are not arguments of the spawn call. They belong to this burst
           // and have to match what it applies itself.
           CheckBurstSpark(reference, *spark, 0.5f, 1.7f, 0.15f, 1.1f, 0.6, 0.07);
         }
       }},
      {"hit spark burst", [] { SpawnHitSparkBurst(kAt, 0xC8C83232, 0.1f, 2.0f, 1.0, 0.0); },
       [](random_order_t& reference, const made_t& made) {
         // No count is passed to this burst; twelve is its own number, and both of its shares are
         // 1.
         ASSERT_EQ(made.billboards.size(), 12u);
         for (const CBillboard* spark : made.billboards) {
           CheckBurstSpark(reference, *spark, 1.0f, 1.0f, 0.1f, 2.0f, 1.0, 0.0);
         }
       }},
      {"glow burst", [] { SpawnGlowBurst(kAt, 0xC8C86432, 2.0f, 0.0); },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 16u + 3u) << "sixteen balls and a shine flash";
         // The last three billboards get no reference draws, so the flash must take nothing from
         // the engine or the end states differ.
         for (int i = 0; i < 16; ++i) CheckGlowBall(reference, *made.billboards[i], 2.0f);
       }},
      {"smoke cluster", [] {
         const D3DXVECTOR3 velocity(0.5f, 0.0f, 0.0f);
         SpawnSmokeCluster(kAt, 0xA0F0F0F0, 2.0f, &velocity, -0.1);
       },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 2u);
         // Two values shape the first blob, three place and shrink the second, and two shape the
         // second. At scale 2 the first half size is 0.8 to 1.2.
         const float h1 = (0.4f + 0.2f * reference.Uniform()) * 2.0f;
         const double life1 = 0.7 + 0.2 * reference.Unit();
         const float a = kTwoPiF * reference.UniformBelowOne();
         // This value falls as its draw rises, from 0.7 to 0.5, which puts the second blob 1.4 to
         // 1.0 away from kAt in the xz plane.
         const float k = 0.7f - 0.2f * reference.Uniform();
         const float m = 0.5f + 0.2f * reference.Uniform();
         // The second blob uses the first one's formula with the scale cut to m * 2, which is 1.0
         // to 1.4, so its half size is 0.4 to 0.84.
         const float h2 = (0.4f + 0.2f * reference.Uniform()) * (m * 2.0f);
         const double life2 = 0.7 + 0.2 * reference.Unit();
         const CBillboard& first = *made.billboards[0];
         const CBillboard& second = *made.billboards[1];
         EXPECT_FLOAT_EQ(first.width, h1);
         EXPECT_DOUBLE_EQ(first.life, life1);
         EXPECT_FLOAT_EQ(first.position.y, 2.5f);
         EXPECT_FLOAT_EQ(second.width, h2);
         EXPECT_DOUBLE_EQ(second.life, life2);
         EXPECT_NEAR(second.position.x, 1.0f + std::cos(a) * k * 2.0f, 1e-5f);
         EXPECT_NEAR(second.position.z, 3.0f + std::sin(a) * k * 2.0f, 1e-5f);
         for (const CBillboard* blob : made.billboards) {
           // The last argument of the spawn call is the starting elapsed itself, already negative,
           // whereas the spark bursts take a positive delay.
           EXPECT_EQ(blob->elapsed, -0.1);
           EXPECT_TRUE(blob->depthTest);
           EXPECT_EQ(blob->layer, 2);
           EXPECT_EQ(blob->positionTrack.a[0], 0.5f);
         }
       }},
      {"puff trio", [] {
         const D3DXVECTOR3 drift(0.0f, 0.0f, 1.0f);
         SpawnSmokePuffTrio(kAt, 0xC0808080, 1.0f, &drift, -0.2, 2.0);
       },
       [](random_order_t& reference, const made_t& made) {
         ASSERT_EQ(made.billboards.size(), 3u);
         // Drawn once before the loop; the three puffs share it and then take six values each.
         const float base = kTwoPiF * reference.Uniform();
         for (int i = 0; i < 3; ++i) {
           SCOPED_TRACE(i);
           const float h = 0.4f + 0.2f * reference.Uniform();
           const float spin = kTwoPiF * reference.Uniform();
           // The divisor is the spawn call's last argument, so a rate of 2 shortens the life to
           // between 0.4 and 0.6.
           const double lifetime = (0.8 + 0.4 * reference.Unit()) / 2.0;
           const float v = reference.Uniform() + 1.5f;
           const float rise = 3.0f * reference.Uniform();
           // The puff turns by at most an eighth of a turn either way: a draw of 0 ends at spin -
           // 0.785, a draw of 1 at spin + 0.785.
           const float turn = spin + 1.5707964f * reference.Uniform() - 0.7853982f;
           const float heading = base + static_cast<float>(i) * (kTwoPiF / 3.0f);
           const CBillboard& puff = *made.billboards[static_cast<size_t>(i)];
           EXPECT_FLOAT_EQ(puff.width, h);
           EXPECT_FLOAT_EQ(puff.rotation, spin);
           EXPECT_DOUBLE_EQ(puff.life, lifetime);
           // The puffs leave a third of a turn apart, and the drift is added on top. With a
           // heading of 0 and v = 2 the offset is (2, 0, 1).
           ExpectNear3(puff.positionTrack.a, D3DXVECTOR3(v * std::cos(heading), 0.0f, v * std::sin(heading) + 1.0f));
           EXPECT_FLOAT_EQ(puff.positionTrack.b[1], rise);
           EXPECT_FLOAT_EQ(puff.rotationTrack.a[0], turn);
           EXPECT_EQ(puff.color, 0x00808080u) << "hidden until its first update";
           EXPECT_EQ(puff.desc.color, 0xC0808080u);
           EXPECT_EQ(puff.elapsed, -0.2);
         }
       }},
  };
  for (const auto& row : rows) fx_test::RunRandomOrderCase(row);
}

// Id 455 draws, per round after the first, the point's pitch before its yaw, and every round's
// rotation after its point; each round is a glow flash, eight glow sparks and a circle flash.
TEST(FxSparkRandomOrder, FlashSeriesDrawsEachPointBeforeItsRotation) {
  CEffectArmTable arms;
  // The arms have to be in the table before the dispatch below; a failed registration stops the
  // test here.
  ASSERT_TRUE(RegisterSparkArms(arms));
  fx_test::RunRandomOrderCase(
      {"id 455",
       [&arms] {
         SEffectRequest request;
         request.id = 455;
         request.position = kAt;
         request.scale = 2.0f;
         EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
       },
       [](random_order_t& reference, const made_t& made) {
         // A glow flash with streaks is six quads, a one-ring circle flash eight.
         constexpr size_t kRound = 6 + 8 + 8;
         ASSERT_EQ(made.billboards.size(), 5 * kRound);
         for (int k = 0; k < 5; ++k) {
           SCOPED_TRACE(k);
           D3DXVECTOR3 point = kAt;
           // The first round stays at kAt and takes no angles, so the pitch and yaw must not be
           // drawn for k = 0.
           if (k >= 1) {
             const float pitch = kTwoPiF * reference.Uniform();
             const float yaw = kTwoPiF * reference.Uniform();
             point += UnitVectorOfAngles(pitch, yaw) * 2.0f;
           }
           const float rotation = kTwoPiF * reference.Uniform();
           // Rounds are 22 billboards long, so the first quads checked are numbers 0, 22, 44, 66
           // and 88.
           const size_t first = static_cast<size_t>(k) * kRound;
           const CBillboard& line = *made.billboards[first];
           EXPECT_FLOAT_EQ(line.rotation, rotation);
           EXPECT_NEAR(line.position.x, point.x, 1e-5f);
           EXPECT_NEAR(line.position.y, point.y, 1e-5f);
           EXPECT_DOUBLE_EQ(line.elapsed, -0.07 * k);
           // Leaving these 64 steps out would make the next round's pitch read a spark's value.
           reference.Skip(8 * 8);  // the glow sparks: a, width, length, travel, two angles, two for r
         }
       }});
}

}  // namespace
