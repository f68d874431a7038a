// The third spear thrust: cones once, rings along the thrust, columns counted per step (five in
// frames of 0.1 s), the radial spark burst's draw order and colours, and every id through its arm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/thrusts/hit_thrust3.h"
#include "effect/library/thrusts/thrust3_strikes.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/ice_sounds.h"
#include "tests/effect/library/random_order.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::EffectLibraryDeviceTest;
using effect_census::EffectLibraryTest;
using effect_census::ListedEffects;
using fx_test::made_t;
using fx_test::random_order_t;

// The thrust and its spark burst are run in chosen steps, and what they make is sorted by kind.
// Columns, cones and rings are all CEffectModel objects, so the tests tell them apart by exact
// lifetime: 0.2 for columns, 0.3 for cones and 0.225 for rings. The spark test replays the random
// draws instead, and the arm test starts thrusts from requests, where some ids read the direction
// as an angle and two read it as a vector.
constexpr float kTwoPiF = 6.2831855f;
const D3DXVECTOR3 kHit(1.0f, 2.0f, 3.0f);

TEST(FxThrust3RandomOrder, RadialSparkBurstDrawsLifeLengthWidthTurnAlphaPivotThenDelay) {
  // A colour of 0 means white. Otherwise the low 24 bits are used and the top byte is replaced by
  // the drawn alpha: 0x7FC83232 with an alpha of 200 becomes 0xC8C83232.
  const struct {
    uint32_t colour;
    uint32_t rgb;
  } colours[] = {{0, 0xFFFFFF}, {0x7FC83232, 0xC83232}};
  for (const auto& colour : colours) {
    const fx_test::random_order_case_t row{
        "radial spark burst", [=] { SpawnRadialSparkBurst(kHit, colour.colour, 4.0f); },
        [=](random_order_t& reference, const made_t& made) {
          ASSERT_EQ(made.billboards.size(), 24u);
          for (const CBillboard* spark : made.billboards) {
            const double life = 0.4 + 0.1 * reference.Unit();
            const float h = 1.5f * 1.4f * reference.UniformIn(1.6f, 2.6f);
            // The width is a fraction of the height just drawn, so the height must be drawn first.
            const float w = h * reference.UniformIn(0.002f, 0.02f);
            const float rotation = reference.UniformIn(0.0f, kTwoPiF);
            // The remainder is 0 to 79, so the alpha runs from 160 to 239.
            const uint32_t alpha = 160u + reference.U32() % 80u;
            const float pivot = reference.UniformIn(2.7f, 3.2f);
            const double delay = 0.2 * reference.Unit();
            EXPECT_DOUBLE_EQ(spark->life, life);
            EXPECT_FLOAT_EQ(spark->sizeTrack.a[0], w);
            EXPECT_FLOAT_EQ(spark->sizeTrack.a[1], h);
            EXPECT_FLOAT_EQ(spark->desc.rotation, rotation);
            EXPECT_EQ(spark->desc.color, alpha << 24 | colour.rgb);
            EXPECT_FLOAT_EQ(spark->pivotTrack.a[1], pivot);
            // The delay is the last draw of a spark and is stored as a negative elapsed time, so
            // sparks start spread over 0.2 s.
            EXPECT_DOUBLE_EQ(spark->elapsed, -delay);
          }
        }};
    fx_test::RunRandomOrderCase(row);
  }
}

using FxThrust3 = EffectLibraryDeviceTest;

std::vector<CEffectModel*> Models() { return ListedEffects<CEffectModel>(); }

// The step length alone changes the result: frames of 0.1 s give five columns, the two shorter
// steps give four. Code that made columns from fixed times would give one count for all three.
TEST_F(FxThrust3, ColumnsAreCountedPerStepSoLongFramesMakeFive) {
  const struct {
    double dt;
    size_t columns;
  } cases[] = {{0.1, 5}, {0.005, 4}, {1.0 / 60.0, 4}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.dt);
    effect_test::ResetEffectEngine();
    // The collector gathers models and billboards as the frames pass. The living lists alone would
    // miss those that have died before the thrust ends.
    effect_census::Collector<CEffectModel> seen({5});
    auto* thrust = new CHitThrust3(kHit, D3DXVECTOR3(0.0f, 0.0f, 1.0f), false, 2.0f);
    seen.Frames(1, 0.0);
    int frames = 0;
    // The thrust leaves the list when it finishes, so its pointer must not be used after this
    // loop.
    while (!ListedEffects<CHitThrust3>().empty()) {
      // The cap keeps a thrust that does not finish from hanging the test: 200 of the shortest
      // frames are a full second.
      ASSERT_LT(frames, 200);
      seen.Frames(1, row.dt);
      ++frames;
    }
    (void)thrust;
    size_t columns = 0;
    size_t cones = 0;
    for (const auto& model : seen.effects) {
      // Comparing doubles with == is sound here because the lifetime is a stored constant, not a
      // sum.
      columns += model->lifetime == 0.2 ? 1 : 0;
      cones += model->lifetime == 0.3 ? 1 : 0;
    }
    EXPECT_EQ(columns, row.columns);
    EXPECT_EQ(cones, 2u);  // once, even when the first step jumps past 0.005 s
    // Each column brings one flash, known by its CPrimitive type.
    size_t flashes = 0;
    for (const auto& particle : seen.particles) flashes += dynamic_cast<const CPrimitive*>(particle.get()) ? 1 : 0;
    EXPECT_EQ(flashes, row.columns);
  }
}

// Elapsed 0.175 is half the run, so the ring stands half of the way out, 1.5 * 2 = 3 along z, and
// is scaled to 4 * 0.7071, about 2.83. The place comes from the time at the end of the frame, not
// from the tick at 0.135 that released the ring.
TEST_F(FxThrust3, ARingAtHalfTheRunSitsHalfwayOutAndShrinksBySqrtHalf) {
  const D3DXVECTOR3 d(0.0f, 0.0f, 1.0f);
  auto* thrust = new CHitThrust3(kHit, d, true, 2.0f);
  thrust->elapsed = 0.175;
  ASSERT_TRUE(thrust->Update(0.045));  // from 0.13: passes the ring tick at 0.135
  std::vector<CEffectModel*> rings;
  for (CEffectModel* model : Models()) {
    if (model->lifetime == 0.225) rings.push_back(model);
  }
  ASSERT_EQ(rings.size(), 1u);
  const CEffectModel& ring = *rings[0];
  EXPECT_NEAR(ring.start.position.z, kHit.z + 1.5f * 2.0f, 1e-5f);
  EXPECT_NEAR(ring.scaleTrack.p[0], 2.0f * 2.0f * std::sqrt(0.5f), 1e-5f);
  EXPECT_TRUE(ring.upAligned);
  EXPECT_EQ(ring.axis, d);
  EXPECT_EQ(ring.start.colourA >> 24, 150u);
  EXPECT_EQ(ring.start.colourB >> 24, 100u);
}

using FxThrust3Arms = EffectLibraryDeviceTest;

// The direction (0.6, 0, 0.8) can be read in two ways. Ids 663 and 664 keep it as a vector; the
// others take its x as a yaw of 0.6 and get (sin 0.6, 0, cos 0.6), about (0.565, 0, 0.825). The
// size is half the request's scale.
TEST_F(FxThrust3Arms, EveryIdStartsItsThrustAndTheWordsFromTheFacingAreADirection) {
  CEffectArmTable arms;
  ASSERT_TRUE(fx_test::RegistersOnce(RegisterHitThrust3Arms, arms));
  const struct {
    int32_t id;
    size_t thrusts;
    bool cool;
  } cases[] = {{90, 1, false},  {249, 10, false}, {189, 1, false}, {231, 1, false}, {259, 1, false},
               {191, 1, true},  {232, 1, true},   {260, 1, true},  {233, 1, true},  {261, 1, true},
               {385, 1, false}, {663, 1, true},   {664, 1, true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    SEffectRequest request;
    request.id = row.id;
    request.position = kHit;
    request.scale = 4.0f;
    request.direction = D3DXVECTOR3(0.6f, 0.0f, 0.8f);
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::vector<CHitThrust3*> made = ListedEffects<CHitThrust3>();
    ASSERT_EQ(made.size(), row.thrusts);
    EXPECT_EQ(made[0]->cool_colors, row.cool);
    EXPECT_FLOAT_EQ(made[0]->size, 2.0f);
    if (row.id == 663 || row.id == 664) {
      EXPECT_EQ(made[0]->direction, request.direction);
    } else {
      EXPECT_NEAR(made[0]->direction.x, std::sin(0.6f), 1e-6f);
      EXPECT_NEAR(made[0]->direction.z, std::cos(0.6f), 1e-6f);
    }
    if (row.id == 249) {
      // The ten thrusts of id 249 start one after another, the last of them 0.9 s late.
      EXPECT_NEAR(made[9]->elapsed, -0.9, 1e-12);
    }
    effect_census::RunFrames(1, 0.0);
    // The forty frames, 0.8 s in all, put the thrusts through their updates and not just their
    // creation.
    effect_census::RunFrames(40, 0.02);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A zero vector has no direction, and NaN makes every ordered comparison false, so a check for a
  // short length alone would let it through. In both cases neither a thrust nor a sound may start.
  for (const D3DXVECTOR3& none : {D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(nan, 0.0f, 1.0f)}) {
    for (const int32_t id : {663, 664}) {
      SCOPED_TRACE(id);
      effect_test::ResetEffectEngine();
      fx_test::sound_log_t sounds;
      SEffectRequest request;
      request.id = id;
      request.direction = none;
      EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
      EXPECT_TRUE(ListedEffects<CHitThrust3>().empty());
      EXPECT_TRUE(sounds.calls.empty());
    }
  }
}

}  // namespace
