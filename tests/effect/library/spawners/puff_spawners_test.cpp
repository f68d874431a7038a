/*
 * The puff tests spawn single particles and compare their tracks with values computed from a
 * second generator that makes the same draws in the same order, so an added, dropped or swapped
 * draw shows up as a wrong number. The ring tests go a level higher: requests are dispatched by
 * id, and the ten points that each of them makes are checked for radius, height, colour and layer.
 * Rows share one engine, which is why the ring test resets it before each request. Much of the
 * comparison is exact, so the expected formulas have to keep the spawner's order of float and
 * double operations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/auras/aura_rings.h"
#include "effect/library/library_arms.h"
#include "effect/library/spawners/puff_spawners.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr float kTwoPi = 6.2831855f;
const D3DXVECTOR3 kCentre(1.0f, 2.0f, 3.0f);

class FxAuraPuff : public effect_test::EffectListTest {};

TEST_F(FxAuraPuff, SpawnersDrawTheirRandomValuesInOrder) {
  const fx_test::random_order_case_t rows[] = {
      {"ball puff", [] { SpawnBallBillboard(kCentre, 2.0f, 0x80FF0000, 0x40000000, 5, 0.5); },
       [](random_order_t& r, const made_t& made) {
         // One draw per statement fixes the order of the draws; two in one expression could be
         // evaluated either way round.
         const float s = 2.0f * (0.8f + 0.2f * r.UniformBelowOne());
         const float rotation = kTwoPi * r.UniformBelowOne();
         const float a = kTwoPi * r.UniformBelowOne();
         const float speed = 5.0f * r.UniformBelowOne();
         const float drag = -1.3f - 0.3f * r.UniformBelowOne();
         const float lift = 7.5f + 4.5f * r.UniformBelowOne();
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& puff = *made.billboards[0];
         EXPECT_EQ(puff.desc.width, s);
         EXPECT_EQ(puff.desc.rotation, rotation);
         const float vx = speed * std::cos(a) * 2.0f;
         // Velocities are divided by the lifetime 0.5 and the braking and lift terms by its
         // square, 0.25. With speed 2 and cos 1, vx is 4 and this value 8; a drag of -1.5 then
         // gives -24 in b[0].
         EXPECT_EQ(puff.positionTrack.a[0], static_cast<float>(vx / 0.5));
         // The upward start speed has no random part.
         EXPECT_EQ(puff.positionTrack.a[1], 4.0f);
         EXPECT_EQ(puff.positionTrack.b[0], static_cast<float>(drag * vx / 0.25));
         EXPECT_EQ(puff.positionTrack.b[1], static_cast<float>(lift * 2.0f / 0.25));
         EXPECT_EQ(puff.sizeTrack.a[0], 1.6f * s);
         // The second colour argument, 0x40000000, supplies the alpha the puff ends on.
         EXPECT_EQ(puff.colorTrack.a[3], 0x40 / 255.0f);
       }},
      {"smoke puff", [] { SpawnSmokeBillboard(kCentre, 0x80FFFFFF, 2.0f, nullptr, 0.5); },
       [](random_order_t& r, const made_t& made) {
         const float s = 2.0f * (0.4f + 0.2f * r.UniformBelowOne());
         const float a = kTwoPi * r.UniformBelowOne();
         const float speed = 5.0f * r.UniformBelowOne();
         const float drag = -1.3f - 0.3f * r.UniformBelowOne();
         const float lift = 1.5f + 0.5f * r.UniformBelowOne();
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& puff = *made.billboards[0];
         // The smoke spawner takes no layer argument, so 5 is its own choice.
         EXPECT_EQ(puff.layer, 5);
         EXPECT_EQ(puff.desc.width, s);
         EXPECT_EQ(puff.positionTrack.a[2], static_cast<float>(speed * std::sin(a) * 2.0f / 0.5));
         // Without an extra velocity the smoke has no upward start speed and rises through the
         // lift term alone.
         EXPECT_EQ(puff.positionTrack.a[1], 0.0f);
         EXPECT_EQ(puff.positionTrack.b[1], static_cast<float>(lift * 2.0f / 0.25));
         EXPECT_EQ(puff.positionTrack.b[2], static_cast<float>(drag * (speed * std::sin(a) * 2.0f) / 0.25));
         EXPECT_EQ(puff.sizeTrack.a[0], 2.4f * s);
       }},
      {"wind swirl", [] { SpawnWindParticle(kCentre, 0x80FFFFFF, 1.0, 1.0f, 3.0f, 5); },
       [](random_order_t& r, const made_t& made) {
         const float rotation = kTwoPi * r.UniformBelowOne();
         // The lowest bit of a whole draw picks the direction of the turn; the rate's size,
         // between 0.5 and 1, comes from the next draw.
         const float spin = (r.U32() & 1u) != 0 ? 1.0f : -1.0f;
         const float rate = spin * (0.5f + 0.5f * r.UniformBelowOne());
         ASSERT_EQ(made.billboards.size(), 1u);
         // A cast to a reference throws when the particle is not a CPrimitive, which fails the
         // case.
         const auto& swirl = dynamic_cast<const CPrimitive&>(*made.billboards[0]);
         EXPECT_EQ(swirl.desc.rotation, rotation);
         EXPECT_EQ(swirl.rotationTrack.a[0], rate);
         EXPECT_TRUE(swirl.alignToAxis);
         EXPECT_EQ(swirl.sizeTrack.a[0], 3.0f);
       }},
      {"ball sparkle and its first flicker",
       [] {
         CBillboard* glint = SpawnBallSparkle(kCentre, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0xFF204060, 1.0);
         // The glint is moved to half its life and updated once inside the case, so that the
         // flicker's draw falls within the compared sequence.
         glint->elapsed = 0.5;
         glint->Update(0.0);
       },
       [](random_order_t& r, const made_t& made) {
         const bool off = (r.U32() & 1u) != 0;
         ASSERT_EQ(made.billboards.size(), 1u);
         const CBillboard& glint = *made.billboards[0];
         // The start colour keeps the given RGB but has its alpha cleared, so the glint cannot be
         // seen before its first update.
         EXPECT_EQ(glint.desc.color, 0x00204060u);
         // The coin either darkens the glint or leaves half of 0xFF at mid-life, 127.5 truncated
         // to 127.
         EXPECT_EQ(glint.color >> 24, off ? 0u : 127u);
       }},
  };
  for (const auto& row : rows) fx_test::RunRandomOrderCase(row);
}

TEST_F(FxAuraPuff, ExtraVelocityChangesOnlyTheStartVelocity) {
  const D3DXVECTOR3 extra(1.0f, 0.0f, 0.0f);
  // Making a random_order_t restarts the random sequence. The two objects look unused, but without
  // them the puffs would draw different values and could not be compared.
  random_order_t seeded;
  CBillboard* still = SpawnSmokeBillboard(kCentre, 0x80FFFFFF, 2.0f, nullptr, 0.5);
  random_order_t again;
  CBillboard* moving = SpawnSmokeBillboard(kCentre, 0x80FFFFFF, 2.0f, &extra, 0.5);
  ASSERT_NE(still, nullptr);
  ASSERT_NE(moving, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(still->positionTrack.b[i], moving->positionTrack.b[i]);
  // The x components come from a float subtraction and need a tolerance; z gets no extra velocity
  // and must match exactly.
  EXPECT_FLOAT_EQ(moving->positionTrack.a[0] - still->positionTrack.a[0], 2.0f);
  EXPECT_EQ(moving->positionTrack.a[2], still->positionTrack.a[2]);
}

TEST_F(FxAuraPuff, GlintsStartInvisibleAndTheStreakPulsesOverTheScene) {
  CBBAfter* streak = SpawnCrossStreak(kCentre, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0xFF204060, 1.0);
  ASSERT_NE(streak, nullptr);
  EXPECT_FALSE(streak->depthTest);
  EXPECT_EQ(streak->layer, 5);
  EXPECT_EQ(streak->color >> 24, 0u);
  EXPECT_EQ(streak->afterImageLife, 1.0);
  // Ten pulses in a second last 0.1 s each, so this one peaks at 0.05 s and is dark again at 0.1
  // s, where a rounding remainder of 1 is allowed.
  streak->elapsed = 0.05;  // the top of the first of ten pulses
  streak->Update(0.0);
  EXPECT_EQ(streak->color >> 24, 255u);
  streak->elapsed = 0.1;
  streak->Update(0.0);
  EXPECT_LE(streak->color >> 24, 1u);
  // The ease is full at 0.25, and a quarter of the way there it has already reached a half, as a
  // square root would.
  EXPECT_FLOAT_EQ(EaseRiseQuarter(0.0625), 0.5f);
  EXPECT_EQ(EaseRiseQuarter(0.25), 1.0f);
}

TEST_F(FxAuraPuff, ALifetimeOfZeroEndsAtTheFirstUpdateWithoutNaN) {
  CBillboard* puff = SpawnBallBillboard(kCentre, 1.0f, 0x80FFFFFF, 0, 5, 0.0);
  ASSERT_NE(puff, nullptr);
  // The tracks are divided by the lifetime and its square, so a lifetime of 0 could turn a zero
  // component into NaN.
  for (float v : puff->positionTrack.a) EXPECT_FALSE(std::isnan(v));
  for (float v : puff->positionTrack.b) EXPECT_FALSE(std::isnan(v));
  EXPECT_FALSE(puff->Update(0.0));
  EXPECT_FALSE(std::isnan(puff->position.x));
}

// One request and the puffs it must produce.
struct ring_row_t {
  const char* name;
  int32_t id;
  int32_t variant;
  // Read as a number for id 574, while id 699 selects its colour by the variant.
  float param2;
  std::vector<std::pair<uint32_t, int>> puffs;  // start colour and layer at each point
  float height;
};

class FxAuraRing : public effect_test::EffectListTest {};

TEST_F(FxAuraRing, EveryIdSpawnsTenPointsOnItsRadius) {
  // Besides the plain ids, the rows cover the edges of the two selectors. For 574 the number is
  // truncated, 3.7 to 3, and 8 and NaN fall back to the colour of 0; for 699 the variants 9 and -1
  // fall back to white.
  const ring_row_t rows[] = {
      {"red", 570, 0, 0.0f, {{0x3CC85032, 5}}, 0.0f},
      {"smoke", 571, 0, 0.0f, {{0x646464C8, 2}, {0x1E6464C8, 5}}, 0.6f},
      {"watery", 572, 0, 0.0f, {{0x506464C8, 5}}, 0.0f},
      {"blue smoke", 573, 0, 0.0f, {{0x643232C8, 2}, {0x1E3232C8, 5}}, 0.6f},
      {"pulse 3.7 as 3", 574, 0, 3.7f, {{0x78643296, 5}}, 0.0f},
      {"pulse 5 under", 574, 0, 5.0f, {{0x64000000, 2}}, 0.0f},
      {"pulse 8 as 0", 574, 0, 8.0f, {{0x00000000, 5}}, 0.0f},
      {"pulse NaN as 0", 574, 0, std::nanf(""), {{0x00000000, 5}}, 0.0f},
      {"element 7", 699, 7, 0.0f, {{0x503232C8, 5}}, 0.0f},
      {"element 12 under", 699, 12, 0.0f, {{0x3C000000, 2}}, 0.0f},
      {"element 9 white", 699, 9, 0.0f, {{0x32FFFFFF, 5}}, 0.0f},
      {"element -1 white", 699, -1, 0.0f, {{0x32FFFFFF, 5}}, 0.0f},
  };
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  for (const ring_row_t& row : rows) {
    SCOPED_TRACE(row.name);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kCentre;
    request.scale = 3.0f;
    request.variant = row.variant;
    request.param1 = SEffectParam::FromFloat(0.5f);
    request.param2 = SEffectParam::FromFloat(row.param2);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    std::vector<const CBillboard*> puffs;
    // Puffs are gathered layer by layer, so one with a layer outside the range is left out and
    // makes the count below fail.
    for (int layer = 0; layer < kBillboardLayerCount; ++layer) {
      for (CBillboard* puff : fx_test::CollectMade().billboards) {
        if (puff->layer == layer) puffs.push_back(puff);
      }
    }
    // A smoke ring puts two puffs at each of its ten points and so needs 20; the others need 10.
    ASSERT_EQ(puffs.size(), 10 * row.puffs.size());
    for (const CBillboard* puff : puffs) {
      const D3DXVECTOR3 d = puff->desc.position - kCentre;
      // The request's scale is the ring's radius. The height does not follow it: smoke sits 0.6 up
      // at radius 3 here and at radius 2 in the next test.
      EXPECT_NEAR(std::hypot(d.x, d.z), 3.0f, 1e-5f);
      EXPECT_FLOAT_EQ(d.y, row.height);
      EXPECT_EQ(puff->life, 1.0);
      bool known = false;
      // Colour and layer have to match as a pair, so the darker smoke colour on the upper layer
      // would not pass.
      for (const auto& [colour, layer] : row.puffs) known = known || (puff->desc.color == colour && puff->layer == layer);
      EXPECT_TRUE(known) << std::hex << puff->desc.color << " on " << puff->layer;
    }
  }
}

TEST_F(FxAuraRing, ASmokeRingPutsBothPuffsOfAPointAtOneAngle) {
  // This has to exist before the spawn, so that its first draw equals the one the ring used for
  // its first angle.
  random_order_t reference;
  SpawnAuraSmokeRing(kCentre, 2.0f, 1.0f);
  const made_t made = fx_test::CollectMade();
  ASSERT_EQ(made.billboards.size(), 20u);
  // Per point: the angle, then six draws for each of the two puffs.
  const float a = kTwoPi * reference.UniformBelowOne();
  const D3DXVECTOR3 first(kCentre.x + 2.0f * std::cos(a), kCentre.y + 0.6f, kCentre.z + 2.0f * std::sin(a));
  for (const CBillboard* puff : made.billboards) {
    // The position is compared exactly and searched for, so the order in which the puffs were
    // collected does not matter.
    if (puff->desc.position == first) return;
  }
  ADD_FAILURE() << "no puff at the first point's angle";
}

}  // namespace
