// The ice effects take their random values in the order they are meant to: a blizzard tick's
// streaks and glow, both shatters' streaks and shards, a needle burst and a glaciation crystal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/library/ice/blizzard.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/ice/ice_needles.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using fx_test::made_t;
using fx_test::random_order_t;

// Each case makes or shatters one effect, then takes the same draws from a reference generator and
// compares them with the billboards and models that came out. Draws and objects are matched by
// order alone: the first object on a layer goes with the first group of draws, and so on, so a
// missing, extra or swapped draw throws off what follows. The cases sit in tables as a name, an
// action and a check, which fx_test::RunRandomOrderCase plays.
constexpr float kTwoPiF = 6.2831855f;
constexpr float kSlant = -1.9198622f;
const D3DXVECTOR3 kCentre(1.0f, 2.0f, 3.0f);

// The tolerance is absolute, because positions rebuilt from sines, cosines and sums need not round
// the same way as the engine's.
void ExpectNear3(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

D3DXVECTOR3 TrackTarget(const float* a) { return D3DXVECTOR3(a[0], a[1], a[2]); }

// Keeps the order of making, on which the matching with the draws rests. The cast also accepts
// derived kinds, so asking for CBillboard returns CBBAfter streaks too.
template <class Kind>
std::vector<Kind*> OnLayer(const made_t& made, int layer) {
  std::vector<Kind*> found;
  for (CBillboard* billboard : made.billboards) {
    if (billboard->layer != layer) continue;
    if (auto* kind = dynamic_cast<Kind*>(billboard)) found.push_back(kind);
  }
  return found;
}

// Stops at the first model without counting others; null if there is none, so the caller has to
// assert.
CEffectModel* Only(const made_t& made) {
  for (CEffect* effect : made.effects) {
    if (auto* model = dynamic_cast<CEffectModel*>(effect)) return model;
  }
  return nullptr;
}

// A meshless model at the centre: its shatter throws no triangles, only streaks and shards.
CEffectModel& BareModel() {
  SEffectModelDesc desc;
  desc.position = kCentre;
  return *new CEffectModel(desc, 5, 1.0);
}

// Takes finished values, not the generator, because the two shatters draw alpha and reach in
// different orders. The after-image lasts a third of the streak: a life of 0.9 gives 0.3.
void CheckStreak(const CBBAfter& streak, const D3DXVECTOR3& to, float halfSize, uint32_t alphaByte, double life) {
  EXPECT_FLOAT_EQ(streak.desc.width, halfSize);
  EXPECT_DOUBLE_EQ(streak.life, life);
  EXPECT_DOUBLE_EQ(streak.afterImageLife, life / 3.0);
  EXPECT_FLOAT_EQ(streak.alphaTrack.a[0], static_cast<float>(alphaByte) / 255.0f);
  ExpectNear3(TrackTarget(streak.positionTrack.a), to);
}

TEST(FxIceRandomOrder, BlizzardTickAndBothShatters) {
  const fx_test::random_order_case_t cases[] = {
      {"blizzard tick",
       [] {
         auto* stream = new CBlizzard(kCentre, true, true, 3.0, 0.0, 1.0f, 2.0f);
         // Age and step are both 0.011, so the frame starts at 0 and covers a single tick: four
         // streaks and one glow.
         stream->elapsed = 0.011;
         stream->Update(0.011);
       },
       [](random_order_t& reference, const made_t& made) {
         const std::vector<CBillboard*> made5 = OnLayer<CBillboard>(made, 5);
         ASSERT_EQ(made5.size(), 5u);
         for (int i = 0; i < 4; ++i) {
           SCOPED_TRACE(i);
           const CBillboard& streak = *made5[i];
           const double life = 0.3 + 0.1 * reference.Unit();
           const float hw = (0.2f + 0.2f * reference.UniformBelowOne()) * 2.0f;
           // The half height is 0.002 to 0.02 of the half width, so the width has to be drawn
           // first.
           const float hh = (0.002f + 0.018f * reference.UniformBelowOne()) * hw;
           const uint32_t alpha = 160 + reference.U32() % 80;
           // Even streaks go to the left with half a turn added, odd ones to the right. The sides
           // alternate and cost no draw.
           const float side = i % 2 == 1 ? 1.0f : -1.0f;
           const float s = 2.0f * reference.UniformBelowOne() - 1.0f;
           // Streaks at mid height are the longest: s = 0 gives k = 2, s near 1 or -1 gives about
           // 1. The same factor stretches the width and the sideways scatter.
           const float k = 2.0f - std::fabs(s);
           const float x = kCentre.x + side * reference.UniformBelowOne() * 2.0f * k;
           const float pivot = 2.7f + 0.5f * reference.UniformBelowOne();
           EXPECT_DOUBLE_EQ(streak.life, life);
           EXPECT_FLOAT_EQ(streak.sizeTrack.a[0], k * hw);
           EXPECT_FLOAT_EQ(streak.sizeTrack.a[1], hh);
           EXPECT_EQ(streak.desc.color, alpha << 24 | 0xFFFFFFu);
           EXPECT_FLOAT_EQ(streak.desc.rotation, i % 2 == 1 ? kSlant : 3.14159265f + kSlant);
           ExpectNear3(streak.desc.position, D3DXVECTOR3(x, kCentre.y + 2.0f * s + side * 0.6f, kCentre.z));
           EXPECT_FLOAT_EQ(streak.pivotTrack.a[1], pivot);
         }
         const CBillboard& glow = *made5[4];
         const double life = 0.6 + 0.2 * reference.Unit();
         const float g = (0.05f + 0.05f * reference.UniformBelowOne()) * 2.0f;
         const uint32_t alpha = 160 + reference.U32() % 80;
         const float s = 2.0f * reference.UniformBelowOne() - 1.0f;
         // One draw sets both height and sideways place, so glows lie along a curve: s = 0.4 gives
         // d = 1.5, x = 4 and y = 3.56, while s = -1 gives d of about 0.71.
         const float d = 1.0f + 0.5f * std::cos((0.5f * s - 0.2f) * 3.14159265f);
         EXPECT_DOUBLE_EQ(glow.life, life);
         EXPECT_FLOAT_EQ(glow.desc.width, g / 2.0f);
         EXPECT_EQ(glow.desc.color, alpha << 24 | 0xFFFFFFu);
         ExpectNear3(glow.desc.position, D3DXVECTOR3(kCentre.x + 2.0f * d, kCentre.y + 2.0f * (1.2f * s + 0.3f), kCentre.z));
       }},
      {"needle shatter",
       [] { ShatterIceNeedle(BareModel(), 3); },
       [](random_order_t& reference, const made_t& made) {
         const std::vector<CBBAfter*> streaks = OnLayer<CBBAfter>(made, 5);
         ASSERT_EQ(streaks.size(), 2u);
         for (CBBAfter* streak : streaks) {
           const double life = 0.7 + 0.4 * reference.Uniform();
           const float f = 0.6f + 0.6f * reference.UniformBelowOne();
           const uint32_t alpha = 80 + reference.U32() % 100;
           // 2.1 to 3.9 at size 3. Here it is drawn after alpha; the crystal shatter draws it
           // before.
           const float reach = 3.0f * (0.7f + 0.6f * reference.Uniform());
           const float pitch = kTwoPiF * reference.Uniform();
           const float yaw = kTwoPiF * reference.Uniform();
           // The needle's streaks get their reach once more straight up, the crystal's do not.
           const D3DXVECTOR3 to = kCentre + reach * DirectionFromAngles(yaw, pitch) + D3DXVECTOR3(0.0f, reach, 0.0f);
           CheckStreak(*streak, to, f, alpha, life);
         }
         std::vector<CBillboard*> shards;
         // The streaks are billboards of layer 5 as well, so they are filtered out to leave the
         // shards.
         for (CBillboard* billboard : OnLayer<CBillboard>(made, 5)) {
           if (dynamic_cast<CBBAfter*>(billboard) == nullptr) shards.push_back(billboard);
         }
         ASSERT_EQ(shards.size(), 4u);
         // The first two shards rise twice as far as they spread, the last two equally far: k = 3
         // takes them up by 6 or by 3.
         const float rise[4] = {2.0f, 2.0f, 1.0f, 1.0f};
         for (int i = 0; i < 4; ++i) {
           SCOPED_TRACE(i);
           const double life = 0.4 + 0.1 * reference.Unit();
           // A larger draw makes a smaller shard, from 0.3 down to 0.12.
           const float half = 3.0f * (0.1f - 0.06f * reference.Uniform());
           const float rotation = kTwoPiF * reference.Uniform();
           const float a = kTwoPiF * reference.Uniform();
           const float k = 3.0f * (0.7f + 0.6f * reference.Uniform());
           const double delay = 0.15 * reference.Unit();
           EXPECT_DOUBLE_EQ(shards[i]->life, life);
           EXPECT_FLOAT_EQ(shards[i]->desc.width, half);
           EXPECT_FLOAT_EQ(shards[i]->desc.rotation, rotation);
           ExpectNear3(TrackTarget(shards[i]->positionTrack.a), kCentre + k * D3DXVECTOR3(std::cos(a), rise[i], std::sin(a)));
           // The delay of up to 0.15 s is held as a negative age.
           EXPECT_DOUBLE_EQ(shards[i]->elapsed, -delay);
           EXPECT_FALSE(shards[i]->depthTest);
         }
       }},
      {"crystal shatter",
       [] { ShatterIceCrystal(BareModel(), 5); },
       [](random_order_t& reference, const made_t& made) {
         const std::vector<CBBAfter*> streaks = OnLayer<CBBAfter>(made, 5);
         ASSERT_EQ(streaks.size(), 2u);
         // Counting billboards of all layers shows that a crystal, unlike a needle, throws no
         // shards.
         EXPECT_EQ(made.billboards.size(), 2u);
         for (CBBAfter* streak : streaks) {
           const double life = 0.7 + 0.4 * reference.Uniform();
           const float f = 0.6f + 0.6f * reference.Uniform();
           const float reach = (0.7f + 0.6f * reference.Uniform()) * 5.0f;
           const uint32_t alpha = reference.U32() % 100 + 80;
           const float pitch = kTwoPiF * reference.UniformBelowOne();
           const float yaw = kTwoPiF * reference.UniformBelowOne();
           CheckStreak(*streak, kCentre + reach * DirectionFromAngles(yaw, pitch), f, alpha, life);
         }
       }},
      {"shatter of a small needle",
       [] { ShatterIceNeedle(BareModel(), 0); },
       [](random_order_t&, const made_t& made) { EXPECT_TRUE(made.billboards.empty()); }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

using FxIceRandomOrderDevice = effect_census::EffectLibraryDeviceTest;

TEST_F(FxIceRandomOrderDevice, NeedleBurstAndGlaciationCrystal) {
  const fx_test::random_order_case_t cases[] = {
      {"needle burst",
       [] {
         auto* needle = new CIceNeedle(kCentre, 1, true, 0.0, 0.5f, 1.0f);
         needle->Update(0.0);
       },
       [](random_order_t& reference, const made_t& made) {
         std::vector<CEffectModel*> needles;
         for (CEffect* effect : made.effects) {
           if (auto* model = dynamic_cast<CEffectModel*>(effect)) needles.push_back(model);
         }
         ASSERT_EQ(needles.size(), 5u);
         // Factors of the full height 3: the first needle is the tallest at 6.9, followed by pairs
         // of 4.5 and 3.
         const float heights[5] = {2.3f, 1.5f, 1.5f, 1.0f, 1.0f};
         for (int i = 0; i < 5; ++i) {
           SCOPED_TRACE(i);
           // The lowest bit picks 3 or 4 slices, yet it uses up a whole draw.
           const uint32_t slices = 3 + (reference.U32() & 1u);
           const float u = reference.Uniform();
           const float v = reference.UniformBelowOne();
           EXPECT_EQ(needles[i]->model.slices, slices);
           EXPECT_FLOAT_EQ(needles[i]->windowTrack.p[0], 0.1f * u);
           // This lies between 0.1 and 0.3 and p[0] between 0 and 0.1, so the second value cannot
           // fall below the first.
           EXPECT_FLOAT_EQ(needles[i]->windowTrack.p[1], 0.1f + 0.2f * v);
           EXPECT_FLOAT_EQ(needles[i]->scaleTrack.p[1], heights[i] * 3.0f);
           EXPECT_TRUE(needles[i]->upAligned);
         }
         const float s = 2.8f * (0.8f + 0.4f * reference.Uniform());
         // Values that are not compared still have to be taken, to keep the reference level with
         // the engine.
         reference.Skip(6);  // each swirl's rotation, spin coin and spin rate
         const std::vector<CPrimitive*> swirls = OnLayer<CPrimitive>(made, 2);
         ASSERT_EQ(swirls.size(), 2u);
         EXPECT_FLOAT_EQ(swirls[0]->sizeTrack.a[0], s);
         // Both swirls share one size draw: s = 2.8 gives the second 1.96.
         EXPECT_FLOAT_EQ(swirls[1]->sizeTrack.a[0], 0.7f * s);
         EXPECT_EQ(OnLayer<CBillboard>(made, 5).size(), 2u);
       }},
      {"glaciation crystal",
       [] {
         auto* glaciation = new CGlaciation(kCentre, 1.3, 0.0, 1.0f);
         glaciation->elapsed = 0.01;
         glaciation->Update(0.01);
       },
       [](random_order_t& reference, const made_t& made) {
         const CEffectModel* crystal = Only(made);
         ASSERT_NE(crystal, nullptr);
         const float w = 3.0f * (0.8f + 0.4f * reference.Uniform());
         const uint32_t slices = 3 + (reference.U32() & 1u);
         const float u = reference.Uniform();
         // Both window draws use Uniform here, while the needle takes UniformBelowOne for its
         // second; the kind of draw is checked along with the order.
         const float v = reference.Uniform();
         EXPECT_FLOAT_EQ(crystal->start.scale.x, w);
         EXPECT_EQ(crystal->model.slices, slices);
         EXPECT_FLOAT_EQ(crystal->windowTrack.p[0], 0.1f * u);
         EXPECT_FLOAT_EQ(crystal->windowTrack.p[1], 0.1f + 0.2f * v);
         EXPECT_FLOAT_EQ(crystal->scaleTrack.p[1], 24.0f);
         // Made at age 0.01 of a 1.3 s glaciation, the crystal gets the 1.29 s that are left, so
         // both end together.
         EXPECT_DOUBLE_EQ(crystal->lifetime, 1.29);
         const std::vector<CBillboard*> quads = OnLayer<CBillboard>(made, 5);
         ASSERT_EQ(quads.size(), 4u);  // two glints, the sparkle's cross and halo
         for (int i = 0; i < 2; ++i) {
           // The square root pushes the glints towards the tip: a draw of 0.25 already lands half
           // way up the 24, at 12.
           const float reach = std::sqrt(reference.UniformBelowOne()) * 24.0f;
           ExpectNear3(quads[i]->desc.position, kCentre + D3DXVECTOR3(0.0f, reach, 0.0f));
         }
         const double life = 1.5 + 0.7 * reference.Uniform();
         const float pitch = kTwoPiF * reference.UniformBelowOne();
         const float yaw = kTwoPiF * reference.UniformBelowOne();
         const float k = 1.0f + 0.5f * reference.Uniform();
         // The distance is measured from a point 8.5 above the centre and stays below 8.5 * 1.5 =
         // 12.75. Its k is drawn just before, and the half size only after it.
         const float r = std::sqrt(reference.UniformBelowOne()) * 8.5f * k;
         const float half = 2.0f + 2.0f * reference.Uniform();
         EXPECT_DOUBLE_EQ(quads[2]->life, life);
         EXPECT_FLOAT_EQ(quads[2]->sizeTrack.a[0], half);
         ExpectNear3(quads[2]->desc.position, kCentre + D3DXVECTOR3(0.0f, 8.5f, 0.0f) + r * DirectionFromAngles(yaw, pitch));
       }},
  };
  for (const auto& row : cases) fx_test::RunRandomOrderCase(row);
}

}  // namespace
