// The thrust hits: the yaw of ids 575 and 576, the spike rings counted once before a long
// frame's ticks, the launch cones and a spike ring in one frame, the zero direction of facing 0
// kept at the hit point without a turn, the thunder thrust's row of bombs, and what each id
// hands back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/library_arms.h"
#include "effect/library/thrusts/thrust_hits.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/hits/upper_hits.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;

// CHitThrust2 is tested in two ways: built in place with its clock set by hand, or started by a
// request through the full set of library arms. Update(dt) looks at the span from elapsed - dt to
// elapsed, so setting elapsed before the call chooses which ticks fall in it. The models it makes
// share one class and are told apart by lifetime. The remaining tests look at what the arms set up
// and which effect they hand back.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// The lifetime names the kind: 0.2 is a spike ring and 0.3 a launch cone. The match is exact, so
// the caller must pass the very constant.
size_t ModelsLiving(double lifetime) {
  size_t count = 0;
  for (CEffectModel* model : ListedEffects<CEffectModel>()) count += model->lifetime == lifetime ? 1 : 0;
  return count;
}

class FxThrustHit : public effect_census::EffectLibraryDeviceTest {
 protected:
  // The test framework builds a new fixture for each test, so every test registers into an empty
  // table.
  void SetUp() override {
    EffectLibraryDeviceTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }

  // The facing travels in direction.x and the length as a float in param1. The result may be null,
  // on the engine's list or the caller's own, depending on the id, so the caller has to know which
  // before deleting it.
  CEffect* Dispatch(int32_t id, float facing, float param1 = 0.0f) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = 2.0f;
    request.direction.x = facing;
    request.param1 = SEffectParam::FromFloat(param1);
    return DispatchEffect(&request, arms_);
  }

  CEffectArmTable arms_;
};

// The yaw turns from +z towards +x as (sin, 0, cos): 0 gives (0, 0, 1) and a quarter turn gives
// (1, 0, 0). The cosine of the rounded quarter turn is not quite 0, hence the tolerance.
TEST_F(FxThrustHit, Ids575And576ReadTheFacingAsAYaw) {
  struct row_t {
    int32_t id;
    float facing;
    D3DXVECTOR3 direction;
    bool blue;
  };
  const row_t rows[] = {{575, 0.0f, {0.0f, 0.0f, 1.0f}, false},
                        {576, 0.0f, {0.0f, 0.0f, 1.0f}, true},
                        {575, 1.5707964f, {1.0f, 0.0f, 0.0f}, false},
                        {576, 1.5707964f, {1.0f, 0.0f, 0.0f}, true}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    EXPECT_EQ(Dispatch(row.id, row.facing), nullptr);
    const std::vector<CHitThrust2*> thrusts = ListedEffects<CHitThrust2>();
    ASSERT_EQ(thrusts.size(), 1u);
    EXPECT_NEAR(thrusts[0]->direction.x, row.direction.x, 1e-6f);
    EXPECT_NEAR(thrusts[0]->direction.y, row.direction.y, 1e-6f);
    EXPECT_NEAR(thrusts[0]->direction.z, row.direction.z, 1e-6f);
    EXPECT_EQ(thrusts[0]->blue, row.blue);
    EXPECT_FLOAT_EQ(thrusts[0]->scale, 2.0f);
  }
}

TEST_F(FxThrustHit, SpikeRingsAreCountedOnceBeforeTheTicks) {
  CHitThrust2 thrust(kAt, D3DXVECTOR3(1.0f, 0.0f, 0.0f), false, 1.0f);
  // Three rings are taken as made, as if the earlier ticks had passed. The span 0.13 to 0.2 then
  // adds the two that bring the count to five.
  thrust.ring_count = 3;
  // Ticks at 0.14 and 0.175: both made, five in all.
  thrust.elapsed = 0.2;
  EXPECT_TRUE(thrust.Update(0.07));
  EXPECT_EQ(thrust.ring_count, 5u);
  EXPECT_EQ(ModelsLiving(0.2), 2u);
  // The following step of 0.035 would fall at 0.21, inside this span, but five rings are the end
  // and the count stays.
  thrust.elapsed = 0.25;
  EXPECT_TRUE(thrust.Update(0.05));
  EXPECT_EQ(thrust.ring_count, 5u);
}

// A frame of no length makes nothing. The span 0 to 0.04 then covers both the cones' start and the
// first spike, but not yet a ring of lifetime 0.225. At 0.36 the run is over and Update returns
// false.
TEST_F(FxThrustHit, OneFrameOverTheFirstTicksMakesConesAndASpike) {
  CHitThrust2 thrust(kAt, D3DXVECTOR3(1.0f, 0.0f, 0.0f), true, 1.0f);
  thrust.elapsed = 0.0;
  EXPECT_TRUE(thrust.Update(0.0));
  EXPECT_TRUE(ListedEffects<CEffectModel>().empty());
  thrust.elapsed = 0.04;
  EXPECT_TRUE(thrust.Update(0.04));
  EXPECT_EQ(ModelsLiving(0.3), 2u);
  EXPECT_EQ(ModelsLiving(0.2), 1u);
  EXPECT_EQ(ModelsLiving(0.225), 0u);
  thrust.elapsed = 0.36;
  EXPECT_FALSE(thrust.Update(0.32));
}

// For these ids a facing of 0 means a zero direction, unlike 575 and 576, where it is a yaw
// towards +z. A zero vector cannot be normalised or used as an axis, so the models stay at the hit
// point and are not aligned.
TEST_F(FxThrustHit, FacingZeroKeepsTheRingsAtTheHitPointWithoutATurn) {
  for (const int32_t id : {137, 138, 144}) {
    SCOPED_TRACE(id);
    effect_test::ResetEffectEngine();
    std::unique_ptr<CEffect> held(Dispatch(id, 0.0f));
    ASSERT_NE(held, nullptr);
    const std::vector<CHitThrust2*> thrusts = ListedEffects<CHitThrust2>();
    ASSERT_EQ(thrusts.size(), 1u);
    CHitThrust2& thrust = *thrusts[0];
    thrust.elapsed = 0.1;
    EXPECT_TRUE(thrust.Update(0.1));
    size_t models = 0;
    for (CEffectModel* model : ListedEffects<CEffectModel>()) {
      // An id may start other models beside the thrust's, so only the three lifetimes the thrust
      // uses are looked at.
      if (model->lifetime != 0.225 && model->lifetime != 0.2 && model->lifetime != 0.3) continue;
      ++models;
      EXPECT_EQ(model->position, kAt);
      EXPECT_FALSE(model->upAligned);
      const D3DXMATRIX world = model->ComputeWorld();
      // A turn built from a zero axis would show up as NaN somewhere in the world matrix.
      for (int k = 0; k < 16; ++k) EXPECT_FALSE(std::isnan(world.m[k / 4][k % 4]));
    }
    // Without this the loop could pass by finding no model at all.
    EXPECT_GT(models, 0u);
  }
}

// Bombs stand 3 apart from the hit point, on the side given by the sign of the facing: length 9
// gives 0, 3 and 6, and length 2 gives none. Each starts 0.04 s after the one before, so the third
// waits 0.08 s.
TEST_F(FxThrustHit, ThunderThrustLinesUpItsBombsAndHandsBackTheSweep) {
  struct row_t {
    float length;
    float facing;
    std::vector<float> offsets;
  };
  const row_t rows[] = {{2.0f, 1.0f, {}}, {9.0f, 1.0f, {0.0f, 3.0f, 6.0f}}, {9.0f, -1.0f, {0.0f, -3.0f, -6.0f}}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.length);
    SCOPED_TRACE(row.facing);
    effect_test::ResetEffectEngine();
    CEffect* held = Dispatch(136, row.facing, row.length);
    EXPECT_NE(dynamic_cast<CVoltSweep*>(held), nullptr);
    const std::vector<CTwinkleBom*> bombs = ListedEffects<CTwinkleBom>();
    ASSERT_EQ(bombs.size(), row.offsets.size());
    for (size_t i = 0; i < bombs.size(); ++i) {
      EXPECT_FLOAT_EQ(bombs[i]->position.x, kAt.x + row.offsets[i]);
      EXPECT_DOUBLE_EQ(bombs[i]->elapsed, -0.04 * static_cast<double>(i));
    }
  }
}

// An id can start several effects and return just one. Id 144 also starts a thrust, as the facing
// test shows, yet hands back the flare burst.
TEST_F(FxThrustHit, IdsHandBackWhatTheyMakeLast) {
  struct row_t {
    int32_t id;
    bool (*handed)(CEffect*);
  };
  const row_t rows[] = {
      {134, [](CEffect* e) { return e == nullptr; }},
      {135, [](CEffect* e) { return e == nullptr; }},
      {152, [](CEffect* e) { return e == nullptr; }},
      {136, [](CEffect* e) { return dynamic_cast<CVoltSweep*>(e) != nullptr; }},
      {153, [](CEffect* e) { return dynamic_cast<CVoltSweep*>(e) != nullptr; }},
      {137, [](CEffect* e) { return dynamic_cast<CHitThrust2*>(e) != nullptr; }},
      {138, [](CEffect* e) { return dynamic_cast<CHitThrust2*>(e) != nullptr; }},
      {144, [](CEffect* e) { return dynamic_cast<CFlareBurst*>(e) != nullptr; }},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    CEffect* held = Dispatch(row.id, 1.0f, 6.0f);
    EXPECT_TRUE(row.handed(held));
    // The flare burst is not listed: the requester owns it.
    std::unique_ptr<CEffect> owned(dynamic_cast<CFlareBurst*>(held));
  }
}

}  // namespace
