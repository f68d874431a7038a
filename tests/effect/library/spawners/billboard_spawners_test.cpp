/*
 * These tests spawn billboards, flat primitives and ring waves through the library's spawners and
 * read the resulting fields directly. For the growth and fade checks a quad's clock is set by hand
 * and the quad updated with a zero step, so a point of its life can be examined without running
 * frames. The failing spawns check both the null result and that the effect list keeps nothing.
 * The last test goes through the arm table instead, where dispatch returns null and the particles
 * have to be collected afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/library_arms.h"
#include "tests/effect/library/random_order.h"
#include "tests/effect/recording_effect.h"

namespace {

using namespace efEffect;

class FxBillboardSpawn : public effect_test::EffectListTest {};

// The quad as its manager leaves it after a step to `elapsed`.
template <class Particle>
void RunTo(Particle* particle, double elapsed) {
  // The clock is written before Update, which then works from that time with no step of its own.
  particle->elapsed = elapsed;
  particle->Update(0.0);
}

// Colours are packed with alpha in the top byte, so 0xC8102030 gives 0xC8, which is 200.
uint32_t AlphaOf(const CBillboard& billboard) { return billboard.color >> 24; }

TEST_F(FxBillboardSpawn, QuadsGrowByTheirCurveAndFadeOverTheLastThirtyPercent) {
  const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
  struct row_t {
    const char* name;
    CBillboard* (*spawn)(const D3DXVECTOR3&);
    // At a quarter of the life a square root gives 0.5 and a fourth root 0.7071, which tells the
    // plain growth from the quick one.
    float quarter_size;  // the half size's share at a quarter of the life
    bool depth_test;
    int layer;
  } rows[] = {
      {"billboard", [](const D3DXVECTOR3& p) { return SpawnBillboard("circle_30", p, 2.0, 4.0f, 0xC8102030, 6); },
       0.5f, false, 6},
      {"quick billboard",
       [](const D3DXVECTOR3& p) { return SpawnBillboardQuickGrow("circle_30", p, 2.0, 4.0f, 0xC8102030, 6); },
       0.70710677f, false, 6},
      {"primitive",
       [](const D3DXVECTOR3& p) -> CBillboard* { return SpawnPrimitive("circle_30", p, 2.0, 4.0f, 0xC8102030, nullptr); },
       0.5f, true, 5},
      {"quick primitive",
       [](const D3DXVECTOR3& p) -> CBillboard* {
         return SpawnPrimitiveQuickGrow("circle_30", p, 2.0, 4.0f, 0xC8102030, 2);
       },
       0.70710677f, true, 2},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    CBillboard* quad = row.spawn(at);
    ASSERT_NE(quad, nullptr);
    EXPECT_TRUE(quad->flags & kBillboardRegistered);
    EXPECT_EQ(quad->layer, row.layer);
    EXPECT_EQ(quad->depthTest, row.depth_test);
    EXPECT_EQ(quad->width, 0.0f);
    EXPECT_EQ(quad->position, at);
    // Half a second of a two second life is the quarter point: 4 * 0.5 = 2 for the plain quads and
    // about 2.83 for the quick ones.
    RunTo(quad, 0.5);
    EXPECT_NEAR(quad->width, 4.0f * row.quarter_size, 1e-5f);
    EXPECT_EQ(quad->height, quad->width);
    EXPECT_EQ(AlphaOf(*quad), 0xC8u);
    // The fade begins at 70 percent of the life, 1.4 s, so the alpha must still be whole just
    // before it.
    RunTo(quad, 1.38);
    EXPECT_EQ(AlphaOf(*quad), 0xC8u);
    RunTo(quad, 1.7);
    // At 1.7 s half of the 0.6 s fade has passed, leaving 200 * 0.5 = 100; the tolerance of 1
    // allows for truncation to a byte.
    EXPECT_NEAR(static_cast<double>(AlphaOf(*quad)), 100.0, 1.0);
    EXPECT_EQ(quad->color & 0xFFFFFFu, 0x102030u);
    // Reaching the lifetime exactly already ends the quad.
    quad->elapsed = 2.0;
    EXPECT_FALSE(quad->Update(0.0));
  }
}

TEST_F(FxBillboardSpawn, APrimitiveLiesFlatUnlessGivenAFacing) {
  const D3DXVECTOR3 upright(0.0f, 0.0f, 1.0f);
  CPrimitive* flat = SpawnPrimitive("circle_30", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0, 1.0f, 0xFFFFFFFF, nullptr);
  CPrimitive* standing = SpawnPrimitive("circle_30", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0, 1.0f, 0xFFFFFFFF, &upright);
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(standing, nullptr);
  EXPECT_EQ(flat->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_FALSE(flat->alignToAxis);
  EXPECT_EQ(standing->axis, upright);
  EXPECT_TRUE(standing->alignToAxis);
  CPrimitive* quick = SpawnPrimitiveQuickGrow("circle_30", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0, 1.0f, 0xFFFFFFFF, 5);
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_FALSE(quick->alignToAxis);
}

TEST_F(FxBillboardSpawn, ALayerWithoutAManagerGivesNullAndLeavesNothing) {
  // Layers 16 and -1 lie just past either end of the usable range.
  EXPECT_EQ(SpawnBillboard("circle_30", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0, 1.0f, 0xFFFFFFFF, 16), nullptr);
  EXPECT_EQ(SpawnPrimitiveQuickGrow("circle_30", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0, 1.0f, 0xFFFFFFFF, -1), nullptr);
  EXPECT_EQ(efEffect::EffectSlotCount(), 0u);
}

TEST_F(FxBillboardSpawn, RingsNeedADeviceForTheirMeshAndOtherwiseLeaveNothing) {
  EXPECT_EQ(SpawnCylinderWave(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0xFFFFFFFF, 2.0f, 0xFFFFFFFF, 1.0f, 1.0), nullptr);
  EXPECT_EQ(SpawnCylinderWaveNoZ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0xFFFFFFFF, 2.0f, 0xFFFFFFFF, 1.0f, 1.0), nullptr);
  // A failed ring may leave a slot behind, so the slots are checked for null rather than their
  // number for zero.
  for (size_t slot = 0; slot < efEffect::EffectSlotCount(); ++slot) EXPECT_EQ(efEffect::EffectSlot(slot), nullptr);
}

TEST_F(FxBillboardSpawn, Id373FansTwelveSparksUnderTwoGlowsAWhileApart) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 373;
  request.scale = 2.0f;
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  std::vector<double> glowStarts;
  size_t others = 0;
  for (const CBillboard* made : fx_test::CollectMade().billboards) {
    // The glows are told from the sparks by their lifetime alone.
    if (made->life == 0.32) {
      glowStarts.push_back(made->elapsed);
      EXPECT_EQ(made->sizeTrack.a[0], 3.6f);
      EXPECT_EQ(made->desc.color, 0x64FFFFFFu);
    } else {
      ++others;
    }
  }
  // The second glow's negative clock makes it wait 0.04 s before it starts.
  EXPECT_EQ(glowStarts, (std::vector<double>{0.0, -0.04}));
  EXPECT_EQ(others, 12u);
}

}  // namespace
