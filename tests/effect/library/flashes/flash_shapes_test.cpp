// The shapes of the flashes, glow bursts and single sparks: sizes, layers, fades and delays as
// the particles carry them, and their tracks evaluated at chosen times.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "tests/effect/library/burst_test_support.h"

namespace {

using namespace efEffect;

const D3DXVECTOR3 kAt(0.0f, 1.0f, 0.0f);

// The cases pick particles by their place in Made() or in a layer's slots, so reordering what a
// spawner creates breaks them even if the picture stays the same.
class FxSparkShapes : public fx_test::BurstTest {};

// The half sizes are 0.6, 1.4 and 0.4 times the scale of 2. Colour keeps the given 123456 but
// takes its alpha from the layer: C8, 64 and F0. The delay of 0.1 shows as an elapsed time of
// -0.1, so a particle waits by counting up to zero.
TEST_F(FxSparkShapes, ShineFlashFadesItsThreeGlowsToTheEndColour) {
  SpawnShineFlash(kAt, 0xFF123456, 2.0f, 0x00C83232, 0.2, 0.1);
  const std::vector<CBillboard*> made = Made();
  ASSERT_EQ(made.size(), 3u);
  const struct {
    float half;
    float rotation;
    uint32_t color;
  } expected[] = {{1.2f, 0.0f, 0xC8123456}, {2.8f, 0.1f, 0x64123456}, {0.8f, 0.0f, 0xF0123456}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CBillboard& glow = *made[i];
    EXPECT_FLOAT_EQ(glow.width, expected[i].half);
    EXPECT_FLOAT_EQ(glow.height, expected[i].half);
    EXPECT_FLOAT_EQ(glow.rotation, expected[i].rotation);
    EXPECT_EQ(glow.color, expected[i].color) << "the given alpha is replaced by the layer's own";
    EXPECT_EQ(glow.elapsed, -0.1);
    EXPECT_FALSE(glow.depthTest);
    EXPECT_EQ(glow.layer, 5);
    EXPECT_TRUE(glow.sizeTrack.IsDefault());
    EXPECT_TRUE(glow.alphaTrack.IsDefault());
    // The colour track holds its target as fractions of 255: C8 is 200 and 32 is 50.
    EXPECT_FLOAT_EQ(glow.colorTrack.a[0], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(glow.colorTrack.a[1], 50.0f / 255.0f);
    EXPECT_FLOAT_EQ(glow.colorTrack.a[2], 50.0f / 255.0f);
    // Stops a hair before the 0.2 s life runs out, so the tracks are read while the glow is still
    // alive; by then the alpha has already rounded down to 0.
    RunTo(glow, 0.2 * (1.0 - 1e-9));
    EXPECT_EQ(glow.color >> 24, 0u) << "fully transparent at the end of its life";
  }
}

TEST_F(FxSparkShapes, CircleFlashMakesTwoShineFlashesThenEachRingKindStaggered) {
  SpawnCircleFlash(kAt, 0xF0C85032, 2.0f, 2, 1.4f, 0.1);
  const std::vector<CBillboard*> made = Made();
  // Two shine flashes of three glows each come first, then two ring kinds with two rings each.
  // Slots 0 and 3 therefore open the two flashes, and the rings start at 6.
  ASSERT_EQ(made.size(), 6u + 4u);
  // The two flashes get scales of 1.5 * 2 * 1.4 = 4.2 and 2 * 2 * 1.4 = 5.6. Their first glow is
  // 0.6 of that, so 2.52 and 3.36.
  EXPECT_FLOAT_EQ(made[0]->width, 0.6f * (1.5f * 2.0f * 1.4f));
  EXPECT_FLOAT_EQ(made[3]->width, 0.6f * (2.0f * 2.0f * 1.4f));
  EXPECT_EQ(made[0]->color & 0xFFFFFF, 0xC86432u);
  const struct {
    float half;
    // Within a kind the second ring starts 0.05 s after the first, on top of the common delay of
    // 0.1. The stagger begins again for the second kind.
    double elapsed;
  } rings[] = {{3.0f, -0.1}, {3.0f, -0.15}, {5.6f, -0.1}, {5.6f, -0.15}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const CBillboard& ring = *made[6 + i];
    EXPECT_FLOAT_EQ(ring.sizeTrack.a[0], rings[i].half);
    EXPECT_DOUBLE_EQ(ring.elapsed, rings[i].elapsed);
    // F0 is 240, and half of it is 120, or 78 in hex; red, green and blue pass through unchanged.
    EXPECT_EQ(ring.color, 0x78C85032u) << "alpha halved";
    EXPECT_DOUBLE_EQ(ring.life, 0.3);
  }
}

// Height follows the stretch in each row, but width grows only in the row above one, and by less:
// a stretch of 2 widens by 1.3, while 0.5 leaves the width alone. The second halo at stretch 2 is
// thus 0.9 * 2 * 1.3 = 2.34 wide and 0.9 * 2 * 2 = 3.6 tall.
TEST_F(FxSparkShapes, GlowFlashHalosStretchOnlyPastOne) {
  const struct {
    float stretch;
    float wide;
    float tall;
  } cases[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 1.3f, 2.0f}, {0.5f, 1.0f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stretch);
    effect_test::ResetEffectEngine();
    SpawnGlowFlash(kAt, 0xA0C85032, 2.0f, 0.3f, 0xDCC85032, c.stretch, true, 0.0);
    const std::vector<CBillboard*> made = Made();
    // One core, three halos and two streaks, in that order; the offsets 1 and 4 below depend on
    // it.
    ASSERT_EQ(made.size(), 6u);
    EXPECT_FLOAT_EQ(made[0]->width, 0.3f * 2.0f * c.stretch);
    EXPECT_FLOAT_EQ(made[0]->sizeTrack.a[1], 10.0f);
    const float s[] = {0.4f, 0.9f, 1.2f};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(made[1 + i]->sizeTrack.a[0], s[i] * 2.0f * c.wide, 1e-5f);
      EXPECT_NEAR(made[1 + i]->sizeTrack.a[1], s[i] * 2.0f * c.tall, 1e-5f);
      EXPECT_FLOAT_EQ(made[1 + i]->rotation, 0.3f);
    }
    for (size_t i = 0; i < 2; ++i) {
      const CBillboard& streak = *made[4 + i];
      EXPECT_FLOAT_EQ(streak.pivotY, 2.5f + 0.5f * static_cast<float>(i));
      EXPECT_DOUBLE_EQ(streak.elapsed, -0.05 * static_cast<double>(i));
      // The streaks take half the alpha of the second colour: DC halves to 6E, whereas the first
      // colour's A0 would give 50.
      EXPECT_EQ(streak.color, 0x6EC85032u);
    }
  }
}

// Ball size uses a scale held between 1.5 and 4.5. Scale 1 gives widths from 0.075 to 0.18, scale
// 2 passes through unchanged, and scale 6 gives 0.225 to 0.54. Gravity is stored as a negative y
// term of the position track.
TEST_F(FxSparkShapes, SmallGlowBurstClampsItsBallsAndWeakensGravityBelowScaleFour) {
  const struct {
    float scale;
    float clampScale;
    float gravity;
  } cases[] = {{1.0f, 1.5f, 3.0f}, {2.0f, 2.0f, 13.0f}, {6.0f, 4.5f, 33.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    effect_test::ResetEffectEngine();
    SpawnSmallGlowBurst(kAt, 0xC8C86432, c.scale);
    const std::vector<CBillboard*> made = Made();
    ASSERT_EQ(made.size(), 16u);
    for (const CBillboard* ball : made) {
      // Width and life are random, so only their limits are checked; the 1e-6 allows for float
      // rounding at the edges.
      EXPECT_GE(ball->width, 0.05f * c.clampScale - 1e-6f);
      EXPECT_LE(ball->width, 0.12f * c.clampScale + 1e-6f);
      EXPECT_EQ(ball->positionTrack.b[1], -c.gravity);
      EXPECT_GE(ball->life, 0.25);
      EXPECT_LT(ball->life, 0.35);
      EXPECT_EQ(ball->elapsed, 0.0);
    }
  }
}

TEST_F(FxSparkShapes, EverySparkOfABurstStartsWithinFivePercentOfItsLifetimeAfterTheDelay) {
  SpawnHitSparkBurst(kAt, 0xC8C83232, 0.15f, 1.0f, 1.0, 0.3);
  SpawnGlowSparkBurst(kAt, 0x8CC86432, 0.15f, 1.0f, 40, 0.6, 0.0);
  const std::vector<CBillboard*> made = Made();
  ASSERT_EQ(made.size(), 52u);
  for (size_t i = 0; i < made.size(); ++i) {
    // The first twelve particles belong to the hit burst and the other forty to the glow burst.
    // With their lifetimes and delays the elapsed time lies in (-0.35, -0.3] for the first and
    // (-0.03, 0] for the second, and the lives are 0.35 and 0.21 s.
    const double lifetime = i < 12 ? 1.0 : 0.6;
    const double delay = i < 12 ? 0.3 : 0.0;
    EXPECT_LE(made[i]->elapsed, -delay);
    EXPECT_GT(made[i]->elapsed, -(delay + 0.05 * lifetime));
    EXPECT_DOUBLE_EQ(made[i]->life, 0.35 * lifetime);
  }
}

TEST_F(FxSparkShapes, SingleSparksUseTheStripsFirstFrameOrItsMirror) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  CPrimitive* streak = SpawnStreakPrimitive(kAt, 0xFFFFFFFF, 1.0f, 2.0f, up, 3.0f, 0.5);
  ASSERT_NE(streak, nullptr);
  SpawnRadialSpark(kAt, 0xFFFFFFFF, 1.0f, 2.0f, 0.5f, 1.5f, 0.5);
  SpawnConvergingSpark(kAt, 0xFFFFFFFF, 1.0f, 2.0f, 0.5f, 3.0f, 0.5);

  EXPECT_EQ(streak->layer, 2);
  EXPECT_TRUE(streak->depthTest);
  EXPECT_TRUE(streak->faceCameraAroundAxis);
  EXPECT_FLOAT_EQ(streak->width, 0.7f);
  // Starting at y = 1 and travelling 3 along the up axis, the streak ends at 4.
  EXPECT_FLOAT_EQ(streak->positionTrack.a[1], 4.0f);

  const CVertexMgr* flashes = CVertexMgr::OfLayer(5);
  ASSERT_NE(flashes, nullptr);
  ASSERT_EQ(flashes->SlotCount(), 2u);
  // The streak went to layer 2, so layer 5 holds just the two sparks, in the order they were made.
  const CBillboard& radial = *flashes->Slot(0);
  const CBillboard& converging = *flashes->Slot(1);
  // The four numbers are left, top, right, bottom. A right edge of 0.25 selects the first quarter
  // of the strip, and the mirror swaps top and bottom only.
  const float first[4] = {0.0f, 0.0f, 0.25f, 1.0f};
  const float mirrored[4] = {0.0f, 1.0f, 0.25f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(radial.uv[i], first[i]);
    EXPECT_EQ(converging.uv[i], mirrored[i]);
  }
  EXPECT_FLOAT_EQ(radial.width, 0.7f);
  EXPECT_FLOAT_EQ(radial.pivotTrack.a[1], 1.5f);
  // The converging spark begins at pivot 3 and its track brings it in to 0.4, while the radial one
  // ends at its outer distance of 1.5.
  EXPECT_FLOAT_EQ(converging.pivotY, 3.0f);
  EXPECT_FLOAT_EQ(converging.sizeTrack.a[1], 0.8f);
  EXPECT_FLOAT_EQ(converging.pivotTrack.a[1], 0.4f);
}

}  // namespace
