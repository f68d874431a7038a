// The skill-hit flash of id 185 and the machine-gun shot of id 209: the shock ring from size
// 2.5, the flash made whole in its one update, the tracer and the beam rectangle on the shot's
// side, and the shot's beam frozen while the update gate leaves it out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/library/library_arms.h"
#include "effect/library/hits/machine_gun.h"
#include "effect/library/hits/skill_hit_flash.h"
#include "effect/model/effect_model.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;

// Each test starts the flash or the shot, then judges it by what it left in the engine's lists or
// by its own fields. The flash spends itself in one update, so its parts are counted; the shot
// lives on and is checked through its beam. Parts are told apart by exact lifetime or shape, so
// those literals must equal the effect's own. Where a second start is counted, the engine is reset
// first.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

size_t ModelsLiving(double lifetime) {
  size_t count = 0;
  for (CEffectModel* model : ListedEffects<CEffectModel>()) count += model->lifetime == lifetime ? 1 : 0;
  return count;
}

class FxSkillHitFlash : public effect_census::EffectLibraryDeviceTest {
 protected:
  void SetUp() override {
    EffectLibraryDeviceTest::SetUp();
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }

  // Packs the shot's values where its arm reads them: facing as the direction's x, length as a
  // float inside param1. A negative start becomes a negative age, -0.1 here giving elapsed -0.1.
  CEffect* Dispatch(int32_t id, float scale, float facing = 0.0f, float length = 0.0f, double start = 0.0) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = scale;
    request.direction.x = facing;
    request.param1 = SEffectParam::FromFloat(length);
    request.start = start;
    return DispatchEffect(&request, arms_);
  }

  CEffectArmTable arms_;
};

// Reach is 7 times the size, so scale 16 means size 2.4, a factor of 0.15, and scale 17 gives
// 2.55: just either side of 2.5.
TEST_F(FxSkillHitFlash, ShockRingOnlyFromSize2_5) {
  EXPECT_EQ(Dispatch(185, 16.0f), nullptr);
  ASSERT_EQ(ListedEffects<CSkillHit1>().size(), 1u);
  EXPECT_FLOAT_EQ(ListedEffects<CSkillHit1>()[0]->reach, 7.0f * 2.4f);
  EXPECT_EQ(ModelsLiving(0.7), 0u);
  effect_test::ResetEffectEngine();
  Dispatch(185, 17.0f);
  EXPECT_EQ(ModelsLiving(0.7), 1u);
}

TEST_F(FxSkillHitFlash, FirstUpdateMakesEverythingAndEnds) {
  for (const double dt : {0.0, 0.5}) {
    SCOPED_TRACE(dt);
    effect_test::ResetEffectEngine();
    auto flash = std::make_unique<CSkillHit1>(kAt, 1.0f);
    EXPECT_FALSE(flash->Update(dt));
    EXPECT_EQ(ModelsLiving(0.25), 2u);
    size_t flashes = 0, sparks = 0, rays = 0;
    // A billboard with any other life falls into sparks, so a stray one breaks the count of 10.
    for (CBillboard* b : Billboards(5)) {
      if (b->life == 0.25) ++flashes;
      else if (b->life == 0.3) ++rays;
      else ++sparks;
    }
    EXPECT_EQ(flashes, 1u);
    EXPECT_EQ(rays, 5u);
    EXPECT_EQ(sparks, 10u);
  }
}

TEST_F(FxSkillHitFlash, MachineGunTracerAndRectangleFollowTheFacing) {
  struct row_t {
    float facing;
    float tracerEndX;
    float pivotX;
  };
  // With kAt.x at 1 the tracer ends at -9, 11 or 1. The pivot has the opposite sign to the facing,
  // which lays the quad out on the side the shot goes.
  for (const row_t& row : {row_t{-1.0f, kAt.x - 10.0f, 1.0f}, row_t{1.0f, kAt.x + 10.0f, -1.0f},
                           row_t{0.0f, kAt.x, 0.0f}}) {
    SCOPED_TRACE(row.facing);
    effect_test::ResetEffectEngine();
    auto* gun = dynamic_cast<CMachineGun*>(Dispatch(209, 2.0f, row.facing, 10.0f, -0.1));
    ASSERT_NE(gun, nullptr);
    EXPECT_DOUBLE_EQ(gun->elapsed, -0.1);
    ASSERT_NE(gun->beam, nullptr);
    EXPECT_FLOAT_EQ(gun->beam->pivotX, row.pivotX);
    EXPECT_EQ(gun->beam->index, -1);
    const CBillboard* tracer = nullptr;
    for (CBillboard* b : Billboards(5)) {
      if (b->desc.height == 0.25f * b->desc.width && b->desc.width == 0.5f) tracer = b;
    }
    ASSERT_NE(tracer, nullptr);
    EXPECT_FLOAT_EQ(tracer->positionTrack.a[0], row.tracerEndX);
  }
}

TEST_F(FxSkillHitFlash, MachineGunReportsTheHalfOnItsSide) {
  CMachineGun left(D3DXVECTOR3(100.0f, 50.0f, 0.0f), -1.0f, 10.0f, 40.0f, 0.25, 0.0);
  // Width is a half extent: 40 with pivot 1 centres an 80 wide quad on x 60. Setting it by hand
  // keeps the numbers free of growth over time.
  left.beam->width = 40.0f;
  std::vector<platform::win::RECT> rects;
  left.GetScreenRects(rects);
  // The quad spans x 20 .. 100 (pivot 1) and y 60 .. 40; the right half, cut 20 % top and bottom.
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 60);
  EXPECT_EQ(rects[0].right, 100);
  // Top exceeds bottom because y grows upwards: of the 20 high quad, 4 go at each edge.
  EXPECT_EQ(rects[0].top, 56);
  EXPECT_EQ(rects[0].bottom, 44);
  CMachineGun right(D3DXVECTOR3(100.0f, 50.0f, 0.0f), 1.0f, 10.0f, 40.0f, 0.25, 0.0);
  right.beam->width = 40.0f;
  rects.clear();
  right.GetScreenRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  // Pivot -1 spans x 100 to 180 and the left half is kept, so either side reports the half
  // touching the shot's position.
  EXPECT_EQ(rects[0].left, 100);
  EXPECT_EQ(rects[0].right, 140);
}

TEST_F(FxSkillHitFlash, MachineGunBeamStaysFrozenWhileTheGateExcludesIt) {
  auto* gun = dynamic_cast<CMachineGun*>(Dispatch(209, 1.0f, 1.0f, 10.0f));
  ASSERT_NE(gun, nullptr);
  EffectUpdateMask = kEffectScenarioGroup;
  EXPECT_TRUE(gun->Update(0.1));
  EXPECT_EQ(gun->beam->elapsed, 0.0);
  // The beam then stands at 0.1, not 0.2: time spent behind the gate is not made up.
  EffectUpdateMask = kEffectAllGroups;
  EXPECT_TRUE(gun->Update(0.1));
  EXPECT_DOUBLE_EQ(gun->beam->elapsed, 0.1);
  gun->elapsed = 0.25;
  EXPECT_FALSE(gun->Update(0.0));
}

}  // namespace
