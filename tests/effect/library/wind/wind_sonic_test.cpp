// The wind sonic: its build-up rings stop at 24, one long update carries it through the burst and
// both waves to its end, the alpha fraction scales every colour, and swirls come only with the flag.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/billboard/primitive.h"
#include "effect/effect_list.h"
#include "effect/library/wind/wind_sonic.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryTest;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// The build-up rings: "wind_03" billboards that shrink to nothing.
int BuildRings() {
  int rings = 0;
  for (CBillboard* billboard : Billboards(5)) {
    if (dynamic_cast<CPrimitive*>(billboard) == nullptr && billboard->sizeTrack.a[0] == 0.0f &&
        billboard->desc.width > 0.0f) {
      ++rings;
    }
  }
  return rings;
}

// The swirls: tilted primitives (the burst's sparks turn to the camera about their axis instead).
int Swirls() {
  int swirls = 0;
  for (const CPrimitive* primitive : Billboards<CPrimitive>(5)) {
    if (primitive->alignToAxis && !primitive->faceCameraAroundAxis) ++swirls;
  }
  return swirls;
}

using FxWindSonic = EffectLibraryTest;

TEST_F(FxWindSonic, OneUpdateToFourTenthsMakesEverythingAndEnds) {
  auto* sonic = new CWindSonic(kAt, 1.3f, false, 1.0f, 0.0);
  sonic->elapsed = 0.4;
  EXPECT_FALSE(sonic->Update(0.4));
  EXPECT_EQ(sonic->rings_spawned, 24);
  EXPECT_EQ(BuildRings(), 24);
  EXPECT_EQ(sonic->stage, 3);
  EXPECT_EQ(Swirls(), 0);
}

TEST_F(FxWindSonic, TwoWavesAndTheEndAtSixTenths) {
  for (const bool swirls : {false, true}) {
    SCOPED_TRACE(swirls);
    effect_test::ResetEffectEngine();
    auto* sonic = new CWindSonic(kAt, 1.0f, swirls, 1.0f, 0.0);
    const double dt = 1.0 / 64.0;  // exact: elapsed lands on 0.3 and passes 0.6 at 0.609375
    sonic->Update(0.0);
    int steps = 0;
    int stageAtBurst = -1;
    bool alive = true;
    while (alive && steps < 100) {
      sonic->elapsed += dt;
      alive = sonic->Update(dt);
      ++steps;
      if (sonic->elapsed == 0.3125) stageAtBurst = sonic->stage;
      if (sonic->elapsed == 0.59375) {
        EXPECT_EQ(sonic->stage, 2);
      }
    }
    EXPECT_EQ(steps, 39);
    EXPECT_EQ(stageAtBurst, 1);
    EXPECT_EQ(sonic->rings_spawned, 24);
    // Sprayed in pairs from the burst on: 0.3 to 0.6 passes ten 0.03 s boundaries.
    EXPECT_EQ(Swirls(), swirls ? 2 * 10 : 0);
  }
}

TEST_F(FxWindSonic, TheAlphaFractionScalesTheRingColour) {
  struct row_t {
    float fraction;
    int alpha;
    uint32_t ring;
  } rows[] = {{1.0f, 255, 0xC86464C8}, {0.6f, 153, 0x786464C8}, {0.0f, 0, 0x006464C8}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.fraction);
    effect_test::ResetEffectEngine();
    auto* sonic = new CWindSonic(kAt, 1.0f, false, row.fraction, 0.0);
    EXPECT_EQ(sonic->alpha, row.alpha);
    sonic->elapsed = 0.02;
    sonic->Update(0.02);
    ASSERT_EQ(Billboards(5).size(), 1u);
    EXPECT_EQ(Billboards(5)[0]->desc.color, row.ring);
  }
}

TEST_F(FxWindSonic, AStartDelayHoldsItBack) {
  auto* sonic = new CWindSonic(kAt, 1.0f, false, 1.0f, 0.25);
  EXPECT_EQ(sonic->elapsed, -0.25);
}

// Each sprayed swirl draws its yaw (u) before its pitch (u').
TEST(FxWindSonicRandomOrder, ASwirlDrawsItsYawBeforeItsPitch) {
  const fx_test::random_order_case_t row = {
      "wind sonic swirls",
      [] {
        auto* sonic = new CWindSonic(kAt, 1.0f, true, 1.0f, 0.0);
        sonic->rings_spawned = 24;
        sonic->stage = 1;  // past the burst
        sonic->elapsed = 0.3301;
        sonic->Update(0.002);  // one 0.03 s boundary, no wave
      },
      [](fx_test::random_order_t& reference, const fx_test::made_t& made) {
        ASSERT_EQ(made.billboards.size(), 2u);
        const float twoPi = 6.2831855f;
        for (const CBillboard* made_swirl : made.billboards) {
          const auto& swirl = dynamic_cast<const CPrimitive&>(*made_swirl);
          const float yaw = twoPi * reference.Uniform();
          const float pitch = twoPi * reference.UniformBelowOne();
          EXPECT_FLOAT_EQ(swirl.axis.x, std::cos(pitch) * std::cos(yaw));
          EXPECT_FLOAT_EQ(swirl.axis.y, std::sin(pitch));
          EXPECT_FLOAT_EQ(swirl.axis.z, std::cos(pitch) * std::sin(yaw));
          EXPECT_TRUE(swirl.alignToAxis);
        }
      }};
  fx_test::RunRandomOrderCase(row);
}

}  // namespace
