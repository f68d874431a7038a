// The tornadoes: the column of swirls grows five swirls per tick and never past its count, its
// sizes narrow towards mid height, the wind rings ease by the way they go, and the moving column
// drifts only as far as it is told.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/library/wind/tornadoes.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using fx_test::made_t;
using fx_test::random_order_t;

constexpr float kPi = 3.1415927f;
const D3DXVECTOR3 kFoot(2.0f, 1.0f, -3.0f);

// The tornado's swirls (layer 2, "wind_00" primitives turned about the vertical) in slot order.
std::vector<CPrimitive*> Swirls() {
  std::vector<CPrimitive*> swirls;
  for (CPrimitive* swirl : Billboards<CPrimitive>(2)) {
    if (!swirl->alignToAxis) swirls.push_back(swirl);
  }
  return swirls;
}

// Updates the tornado itself from `from` to `to` seconds.
bool Advance(CTornado& tornado, double from, double to) {
  tornado.elapsed = to;
  return tornado.Update(to - from);
}

using FxTornadoSwirls = EffectLibraryTest;

TEST_F(FxTornadoSwirls, FiveSwirlsPerTickUntilTheColumnIsWhole) {
  auto* tornado = new CTornado(kFoot, 10.8f, 36.0f);
  ASSERT_EQ(tornado->swirl_count, 216);
  const double tick = 0.02 / 1.5;
  struct row_t {
    double to;
    int spawned;
    bool alive;
  } rows[] = {
      {0.0, 0, true},            // the first update makes nothing
      {0.5 * tick, 0, true},     // no boundary passed
      {1.5 * tick, 5, true},     // one
      {4.5 * tick, 20, true},    // three more in one frame
      {43.5 * tick, 215, true},  // the column stops one short of its count...
      {60.5 * tick, 216, false}, // ...a long frame adds only what is missing, past 1 / speed
  };
  double at = 0.0;
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.to);
    EXPECT_EQ(Advance(*tornado, at, row.to), row.alive);
    at = row.to;
    EXPECT_EQ(tornado->spawned, row.spawned);
    EXPECT_EQ(static_cast<int>(Swirls().size()), row.spawned);
  }
}

TEST_F(FxTornadoSwirls, AWholeColumnLivesUntilOneOverSpeed) {
  auto* tornado = new CTornado(kFoot, 1.0f, 1.0f);
  ASSERT_EQ(tornado->swirl_count, 6);
  EXPECT_TRUE(Advance(*tornado, 0.0, 0.03));
  EXPECT_EQ(tornado->spawned, 6);
  EXPECT_TRUE(Advance(*tornado, 0.03, 0.66));
  EXPECT_FALSE(Advance(*tornado, 0.66, 0.67));
}

TEST_F(FxTornadoSwirls, TheColumnNarrowsTowardsItsMiddle) {
  auto* tornado = new CTornado(kFoot, 10.8f, 36.0f);
  Advance(*tornado, 0.0, 1.0);
  const std::vector<CPrimitive*> swirls = Swirls();
  ASSERT_EQ(swirls.size(), 216u);
  // The foot, the middle (f = 0.5) and the top; sizes within the random 0.9 to 1.1.
  const CPrimitive& foot = *swirls[0];
  EXPECT_FLOAT_EQ(foot.desc.position.y, kFoot.y);
  EXPECT_NEAR(foot.desc.width, 10.8f, 1.09f);
  EXPECT_FLOAT_EQ(foot.positionTrack.a[2], 0.0f);
  const CPrimitive& middle = *swirls[108];
  EXPECT_FLOAT_EQ(middle.desc.position.y, kFoot.y + 18.0f);
  EXPECT_NEAR(middle.desc.width, 5.4f, 0.55f);
  EXPECT_FLOAT_EQ(middle.positionTrack.a[2], 2.16f);
  EXPECT_FLOAT_EQ(middle.positionTrack.a[0], 2.0f * kPi);
  const CPrimitive& top = *swirls[215];
  EXPECT_NEAR(top.desc.width, 10.8f * (2.0f - std::sin(kPi * 215.0f / 216.0f)) / 2.0f, 1.09f);
  for (const CPrimitive* swirl : swirls) {
    EXPECT_EQ(swirl->desc.width, swirl->sizeTrack.a[0]);  // no growth
    EXPECT_GE(swirl->life, 2.0 / 1.5);
    EXPECT_LE(swirl->life, 2.4 / 1.5);
  }
}

TEST_F(FxTornadoSwirls, WindRingsEaseSlowlyTowardsTheirSmallerEnd) {
  struct row_t {
    float from;
    float to;
    EaseFn expected;
  } rows[] = {{32.4f, 0.0f, EaseSquare}, {0.0f, 10.0f, EaseSqrt}, {5.0f, 5.0f, EaseSquare}};
  for (const row_t& row : rows) {
    CBillboard* ring = SpawnWindRing(kFoot, row.from, row.to, 0x64FFFFFF, 2, 1.0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->sizeTrack.parameter, row.expected);
    EXPECT_FALSE(ring->depthTest);
    EXPECT_FLOAT_EQ(ring->rotationTrack.a[0], ring->desc.rotation + 2.0f * kPi);
  }
  // Halfway, a shrinking ring still has three quarters of its size; a growing one has 71 %.
  CBillboard* shrinking = SpawnWindRing(kFoot, 32.4f, 0.0f, 0x64FFFFFF, 2, 1.0);
  shrinking->elapsed = 0.5;
  shrinking->Update(0.0);
  EXPECT_FLOAT_EQ(shrinking->width, 32.4f * 0.75f);
}

TEST_F(FxTornadoSwirls, TheMovingColumnDriftsOnlyAsFarAsItIsTold) {
  for (const float drift : {0.0f, 1.0f}) {
    SCOPED_TRACE(drift);
    effect_test::ResetEffectEngine();
    auto* column = new CMoveTornado(kFoot, drift, 2.0f, 5.0, 0.0);
    std::vector<CPrimitive*> swirls = Billboards<CPrimitive>(2);
    ASSERT_EQ(swirls.size(), 120u);
    for (CPrimitive* swirl : swirls) {
      EXPECT_TRUE(swirl->alignToAxis);
      EXPECT_FALSE(swirl->depthTest);
      const float startX = swirl->desc.position.x;
      swirl->elapsed = swirl->life * (1.0 - 1e-7);  // the tracks run only within the life
      swirl->Update(0.0);
      // Less the orbit's own offset at its end, the swirl has moved by the drift alone.
      const float orbit = swirl->positionTrack.a[2] * std::cos(swirl->positionTrack.b[0]);
      EXPECT_NEAR(swirl->position.x - startX - orbit, 15.0f * drift, 1e-3f);
      EXPECT_EQ(swirl->desc.position.z, kFoot.z - 1.0f);
    }
    // The column lives 15 / speed seconds on the gated step.
    column->elapsed = 0.0;
    EXPECT_TRUE(column->Update(0.0));
    EffectUpdateMask = 0;
    EXPECT_TRUE(column->Update(10.0));
    EffectUpdateMask = kEffectAllGroups;
    EXPECT_TRUE(column->Update(2.9));
    EXPECT_FALSE(column->Update(0.2));
  }
}

// Each swirl of the tornado draws its size, its lifetime, then its rotation and two mirror bits.
TEST(FxTornadoRandomOrder, TheColumnSwirlDrawsInOrder) {
  const fx_test::random_order_case_t row = {
      "tornado swirls",
      [] {
        auto* tornado = new CTornado(kFoot, 10.8f, 36.0f);
        tornado->elapsed = 0.014;
        tornado->Update(0.014);
      },
      [](random_order_t& reference, const made_t& made) {
        ASSERT_EQ(made.billboards.size(), 5u);
        for (int i = 0; i < 5; ++i) {
          const auto& swirl = dynamic_cast<const CPrimitive&>(*made.billboards[i]);
          const float f = static_cast<float>(i) / 216.0f;
          const float w = std::sin(kPi * f);
          const float half = 10.8f * (0.9f + 0.2f * reference.Uniform()) * (2.0f - w) / 2.0f;
          const double life = (2.0 + 0.4 * reference.Uniform()) / 1.5;
          const float rotation = 2.0f * kPi * reference.Uniform();
          const float bu = static_cast<float>(reference.U32() & 1u);
          const float bv = static_cast<float>(reference.U32() & 1u);
          EXPECT_FLOAT_EQ(swirl.desc.width, half);
          EXPECT_DOUBLE_EQ(swirl.life, life);
          EXPECT_FLOAT_EQ(swirl.desc.rotation, rotation);
          EXPECT_EQ(swirl.desc.uv[0], 1.0f - bu);
          EXPECT_EQ(swirl.desc.uv[1], 1.0f - bv);
          EXPECT_EQ(swirl.desc.uv[2], bu);
          EXPECT_EQ(swirl.desc.uv[3], bv);
          EXPECT_FLOAT_EQ(swirl.desc.position.y, kFoot.y + 36.0f * f);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
