// The stone pieces: sprays draw their values in order, cap their alphas and make nothing for a
// count of 0; the explosion flash plays its sheet once on two layers; a flying stone follows
// its curve and ends with its lifetime, or at once without its field map.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/sprite_billboards.h"
#include "effect/library/crush/stone_bursts.h"
#include "model/field/field_map.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;
using fx_test::made_t;
using fx_test::random_order_t;

// Calls the stone spawners or builds a stone directly, then reads back what was made and compares
// it with values worked out from the arguments. The spray's order test recomputes each particle
// from a reference random source, so one draw added, dropped or moved in the spawner shifts the
// expected values after it. The fixture tests look the billboards up by layer. The flying stone is
// driven by setting its elapsed time and calling Update with a step of 0.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Per particle: the direction (pitch, then yaw), r, the half size, the rotation, the alpha
// factor, the life, then k and k'.
TEST(FxStoneRandomOrder, TheSprayDrawsInOrder) {
  const fx_test::random_order_case_t row = {
      "particle spray",
      [] { SpawnParticleSpray("stone_01", kAt, 2.0f, 3.0f, 0.5f, 0x64C86432, 2, 3, true, 0.1); },
      [](random_order_t& reference, const made_t& made) {
        // Stops here on a wrong count, since the loop below makes nine draws per particle and
        // would fall out of step.
        ASSERT_EQ(made.billboards.size(), 3u);
        const float twoPi = 6.2831855f;
        for (const CBillboard* particle : made.billboards) {
          // Each draw sits in its own statement, because C++ leaves the order of calls within one
          // expression such as d's arguments open.
          const float pitch = twoPi * reference.Uniform();
          const float yaw = twoPi * reference.Uniform();
          const D3DXVECTOR3 d(std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw));
          // One draw scales the whole direction, so with draws from 0 to 1 the distance lies
          // between 0.4 and 2.0 for the radius of 2.
          const D3DXVECTOR3 o = d * (2.0f * (1.0f - 0.8f * reference.Uniform()));
          const float half = 0.5f * (0.3f + 1.2f * reference.Uniform());
          const float rotation = twoPi * reference.Uniform();
          // The colour's top byte 0x64 is 100, so the alpha runs from 70 to 130; the cast drops
          // the fraction.
          const uint32_t alpha = static_cast<uint32_t>(100.0f * (0.7f + 0.6f * reference.Uniform()));
          const double life = 0.8 + 0.4 * reference.Unit();
          const float k = 1.0f + reference.Uniform();
          // This draw uses a different call from the line above, and the two are not
          // interchangeable if the values are to match.
          const float kUp = 1.0f + reference.UniformBelowOne();
          EXPECT_FLOAT_EQ(particle->desc.position.x, kAt.x + o.x);
          EXPECT_FLOAT_EQ(particle->desc.position.y, kAt.y + o.y);
          EXPECT_FLOAT_EQ(particle->desc.width, half);
          EXPECT_FLOAT_EQ(particle->desc.rotation, rotation);
          EXPECT_EQ(particle->desc.color, (alpha << 24) | 0xC86432u);
          EXPECT_DOUBLE_EQ(particle->life, life);
          // The track value is relative to the spray's centre: kAt is added to the position above
          // but not here.
          EXPECT_FLOAT_EQ(particle->positionTrack.a[0], o.x * k);
          EXPECT_FLOAT_EQ(particle->positionTrack.a[1], o.y + 3.0f * kUp);
          EXPECT_EQ(particle->positionTrack.b[1], -6.0f);
          // The delay of 0.1 is stored as a negative elapsed time.
          EXPECT_DOUBLE_EQ(particle->elapsed, -0.1);
          EXPECT_TRUE(particle->depthTest);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

using FxStoneSpray = EffectLibraryTest;

TEST_F(FxStoneSpray, AlphasStayWithinTheirRangeAndCapAtFull) {
  struct row_t {
    uint32_t colour;
    uint32_t lowest;
    uint32_t highest;
  } rows[] = {{0x64FFFFFF, 70, 130}, {0xFFFFFFFF, 178, 255}};
  for (const row_t& row : rows) {
    // Clears the previous row's 200 particles, which would otherwise be counted again.
    effect_test::ResetEffectEngine();
    EXPECT_TRUE(SpawnParticleSpray("stone_01", kAt, 1.0f, 1.0f, 1.0f, row.colour, 2, 200, false, 0.0));
    ASSERT_EQ(Billboards(2).size(), 200u);
    uint32_t lowest = 255;
    uint32_t highest = 0;
    for (const CBillboard* particle : Billboards(2)) {
      lowest = std::min(lowest, particle->desc.color >> 24);
      highest = std::max(highest, particle->desc.color >> 24);
    }
    EXPECT_GE(lowest, row.lowest);
    EXPECT_LE(highest, row.highest);
    // Fails if all particles share one alpha, which the two range checks alone would accept.
    EXPECT_GT(highest, lowest);
  }
}

TEST_F(FxStoneSpray, ACountOfZeroMakesNothing) {
  // Having nothing to make still counts as success, so the call returns true.
  EXPECT_TRUE(SpawnParticleSpray("stone_01", kAt, 1.0f, 1.0f, 1.0f, 0xFFFFFFFF, 2, 0, false, 0.0));
  EXPECT_TRUE(fx_test::CollectMade().billboards.empty());
}

using FxStoneFlash = EffectLibraryTest;

TEST_F(FxStoneFlash, TwoPicturesPlayTheSheetOnceAndHoldItsLastFrame) {
  EXPECT_TRUE(SpawnExplosionFlash(kAt, true, 0.7, 3.0f, -0.05));
  const auto under = Billboards<CBBSprite>(2);
  const auto over = Billboards<CBBSprite>(5);
  ASSERT_EQ(under.size(), 1u);
  ASSERT_EQ(over.size(), 1u);
  // Both layers must match in everything checked in this loop; only the alpha tracks below tell
  // them apart.
  for (CBBSprite* flash : {under[0], over[0]}) {
    EXPECT_EQ(flash->sheet.mode, SSpriteSheet::kHoldLast);
    EXPECT_EQ(flash->sheet.frameCount, 16u);
    EXPECT_EQ(flash->sheet.columns, 4u);
    EXPECT_EQ(flash->sheet.duration, 0.7);
    EXPECT_EQ(flash->desc.color, 0xA0FFFFFFu);
    // The start time goes in as it is, unlike the spray's delay, whose sign is turned.
    EXPECT_EQ(flash->elapsed, -0.05);
    // At the full duration a plain 0.7 / 0.7 * 16 would give frame 16, one past the end; holding
    // gives 15.
    EXPECT_EQ(flash->sheet.FrameAt(0.7), 15u);
  }
  EXPECT_EQ(under[0]->alphaTrack.a[0], 0.2f);
  EXPECT_EQ(under[0]->alphaTrack.b[0], 0.7f);
  EXPECT_EQ(over[0]->alphaTrack.a[0], 0.0f);
  EXPECT_EQ(over[0]->alphaTrack.b[0], 0.5f);
}

using FxStoneFlying = EffectLibraryTest;

TEST_F(FxStoneFlying, WithoutItsFieldMapItEndsAtOnce) {
  auto* stone = new CCatasStone("effect\\no_such_stone", D3DXVECTOR3(1.0f, 1.0f, 1.0f), kAt, -20.0f, 1.0f, 2.0);
  EXPECT_EQ(stone->stage.map, nullptr);
  // The step is 0 and the lifetime 2 seconds, so the false comes from the missing map and not from
  // age.
  EXPECT_FALSE(stone->Update(0.0));
}

TEST_F(FxStoneFlying, ItSinksByTheSquareOfItsTimeAndEndsWithIt) {
  auto* stone = new CCatasStone("effect\\no_such_stone", D3DXVECTOR3(1.0f, 1.0f, 1.0f), kAt, -20.0f, 1.0f, 2.0);
  stone->stage.map = CFieldMap::Create();  // a map without a model: the curve alone
  struct row_t {
    double elapsed;
    bool alive;
    float y;
  } rows[] = {{0.0, true, kAt.y}, {1.0, true, kAt.y - 5.0f}, {1.998, true, kAt.y - 19.96002f}, {2.0, false, 0.0f}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.elapsed);
    stone->elapsed = row.elapsed;
    EXPECT_EQ(stone->Update(0.0), row.alive);
    if (!row.alive) continue;
    EXPECT_NEAR(stone->position.y, row.y, 1e-4f);
    EXPECT_EQ(stone->position.x, kAt.x);
    // The yaw grows evenly while the height is squared: halfway through it has gained 0.5. The
    // start is read from the stone, so the check holds for whatever value it began with.
    EXPECT_NEAR(stone->yaw, stone->start_yaw + static_cast<float>(row.elapsed / 2.0), 1e-6f);
  }
}

}  // namespace
