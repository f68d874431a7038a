// The falling-object strike over the model tests' stand-in cube: hidden until its first update,
// its fall, squash and yaw, the impact and fade of one long frame, and its end without an
// object; and the light-column burst's rounds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/library_arms.h"
#include "effect/library/character_skills/ostrelan_strike.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/model/effect_model.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/object/d3d_object.h"
#include "tests/effect/library/arm_registration.h"
#include "tests/effect/library/effect_census.h"
#include "tests/effect/library/skill_effect_fixture.h"
#include "tests/effect/recording_effect.h"
#include "tests/model/instance/model_instance_fixture.h"

namespace {

using namespace efEffect;
using effect_census::Billboards;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

// The three coordinates differ, so a mixed-up axis or a dropped offset shows in the position
// checks.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Models are picked out by lifetime alone: 0.7 finds the impact waves and 0.4 the light columns.
// Tests index into the result, so its order matters too.
std::vector<CEffectModel*> ModelsOfLife(double lifetime) { return fx_test::OfLifetime<CEffectModel>(lifetime); }

class FxOstrelanStrike : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    // A fatal failure inside OpenDevice would only return from OpenDevice, so the macro is needed
    // to leave SetUp as well and keep the body from running without a device.
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    ResetFieldRenderState();
    effect_test::ResetEffectEngine();
    // The hook goes in after the engine reset and keeps just the name, dropping the other two
    // arguments. It captures this, so it must not outlive the fixture.
    set_effect_sound_observer([this](const char* name, int, double) { sounds_.emplace_back(name); });
  }
  void TearDown() override {
    // Unhooked first, because the lambda points at the fixture, which is destroyed after TearDown.
    // The rest undoes SetUp with the base class last.
    set_effect_sound_observer({});
    effect_test::ResetEffectEngine();
    ReleaseFieldRenderResources();
    ResetFieldRenderState();
    ModelInstanceTest::TearDown();
  }

  // Dereferences stage.map, which is null for a strike without its object, so assert on the map
  // before calling this.
  static const D3DXMATRIX& World(const COstrelanStrike& strike) { return strike.stage.map->model->world; }

  // Names in the order they were played. A test clears it midway to look at one frame's sounds.
  std::vector<std::string> sounds_;
};

TEST_F(FxOstrelanStrike, FallsSquashesAndTurnsByTheFacing) {
  // The smart pointer lets go at once, so the test holds a raw pointer and deletes the strike
  // itself. Update returning false reports the end but does not free the object.
  auto* strike = std::make_unique<COstrelanStrike>(kAt, 14.0f, 0.5f, "plain").release();
  ASSERT_NE(strike->stage.map, nullptr);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"ef70z"}));
  EXPECT_EQ(strike->updateMask, 1u);
  // Hidden at its drop height until its first update.
  EXPECT_EQ(World(*strike)._11, 0.0f);
  // _42 is the vertical translation, here 2 + 25 = 27. The zero in _11 is a zero x scale: the
  // model is hidden by its matrix.
  EXPECT_EQ(World(*strike)._42, kAt.y + 25.0f);
  // A scale of 14 comes out as 2, which agrees with 14 / 7.
  EXPECT_EQ(strike->base_scale, 2.0f);
  // The model is turned half a circle from the facing passed in.
  EXPECT_FLOAT_EQ(strike->yaw, 0.5f + 3.1415927f);
  ASSERT_TRUE(UpdateAt(*strike, 0.25, 0.25));
  D3DXMATRIX expected;
  D3DXQUATERNION turn;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXQuaternionRotationAxis(&turn, &up, strike->yaw);
  const D3DXVECTOR3 scaling(2.0f, 2.0f, 2.0f);
  // At 0.25 s the strike is halfway down its 25-unit drop, so 12.5 remain above the target.
  const D3DXVECTOR3 at = kAt + D3DXVECTOR3(0.0f, 12.5f, 0.0f);
  // The null centres and scaling rotation count as identity, leaving scale, then turn, then move.
  D3DXMatrixTransformation(&expected, nullptr, nullptr, &scaling, nullptr, &turn, &at);
  EXPECT_EQ(World(*strike), expected);
  // The matrix the model renderer draws the object with.
  EXPECT_EQ(strike->stage.map->model->object->worldMatrix._42, at.y);
  ASSERT_TRUE(UpdateAt(*strike, 0.75, 0.5));
  // On the ground the base scale of 2 is doubled sideways and halved in height, and the
  // translation is the target itself.
  const D3DXVECTOR3 squashed(4.0f, 1.0f, 4.0f);
  D3DXMatrixTransformation(&expected, nullptr, nullptr, &squashed, nullptr, &turn, &kAt);
  // i / 4 is the row and i % 4 the column, so a failure printing 7 means row 1, column 3.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(World(*strike).m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5f) << i;
  EXPECT_FALSE(UpdateAt(*strike, 1.5, 0.75));
  delete strike;
}

TEST_F(FxOstrelanStrike, OneLongFrameMakesTheImpactAndFadesInTheSameUpdate) {
  auto* strike = std::make_unique<COstrelanStrike>(kAt, 7.0f, 0.0f, "plain").release();
  // Still falling at 0.4 s, so there is no smoke yet. The next frame then has to cross both the
  // landing and the start of the fade.
  ASSERT_TRUE(UpdateAt(*strike, 0.4, 0.4));
  EXPECT_TRUE(ListedEffects<CSmoke>().empty());
  // Drops the sound made at construction, so the later list holds the impact's sounds alone.
  sounds_.clear();
  ASSERT_TRUE(UpdateAt(*strike, 1.2, 0.8));
  const std::vector<CSmoke*> smokes = ListedEffects<CSmoke>();
  ASSERT_EQ(smokes.size(), 2u);
  for (const CSmoke* smoke : smokes) {
    EXPECT_EQ(smoke->elapsed, 0.4);
    // Height and size follow the scale as passed: 0.175 * 7 = 1.225 above the target, and 0.7 * 7
    // = 4.9 across the smoke's scale.
    EXPECT_EQ(smoke->position, kAt + D3DXVECTOR3(0.0f, 0.175f * 7.0f, 0.0f));
    EXPECT_EQ(smoke->scale, 0.7f * 7.0f);
  }
  const std::vector<CEffectModel*> waves = ModelsOfLife(0.7);
  ASSERT_EQ(waves.size(), 2u);
  // A negative elapsed time is a start delay: the second wave waits 0.07 s.
  EXPECT_EQ(waves[1]->elapsed, -0.07);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"ef060", "ef061", "ef803"}));
  // 0.6 at 1.2 s agrees with a fade from 1.0 s to 1.5 s: 1 - 0.2 / 0.5.
  EXPECT_FLOAT_EQ(strike->stage.alphaFirst, 0.6f);
  // Only once.
  ASSERT_TRUE(UpdateAt(*strike, 1.3, 0.1));
  EXPECT_EQ(ListedEffects<CSmoke>().size(), 2u);
  delete strike;
}

TEST_F(FxOstrelanStrike, WithoutItsObjectItEndsAtItsFirstUpdateWithNoImpact) {
  SEffectRequest request;
  request.id = 208;
  request.position = kAt;
  request.scale = 7.0f;
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  // Null means the caller gets nothing to hold, so the strike has to be found through the engine's
  // list.
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  const std::vector<COstrelanStrike*> strikes = ListedEffects<COstrelanStrike>();
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(strikes[0]->stage.map, nullptr);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"ef70z"}));
  // One frame of 0.6 s reaches past the time a strike with an object lands, so the absence of
  // smoke and impact sounds below means something.
  effect_census::RunFrames(1, 0.6);
  EXPECT_TRUE(ListedEffects<COstrelanStrike>().empty());
  EXPECT_TRUE(ListedEffects<CSmoke>().empty());
  EXPECT_EQ(sounds_.size(), 1u);
}

TEST_F(FxOstrelanStrike, LightColumnsComeInTwoRoundsOfThree) {
  SpawnLightColumnBurst(kAt, 2.0f);
  std::vector<double> starts;
  for (const CEffectModel* column : ModelsOfLife(0.4)) {
    starts.push_back(column->elapsed);
    EXPECT_EQ(column->start.scale, D3DXVECTOR3(0.0f, 3.2f, 0.0f));
    // The top byte of the colour is its alpha, here 50 and 100 out of 255.
    EXPECT_EQ(column->start.colourA >> 24, 50u);
    EXPECT_EQ(column->start.colourB >> 24, 100u);
    EXPECT_TRUE(column->upAligned);
  }
  // Columns start 0.05 s apart and the second round 0.2 s later. The values are compared exactly,
  // so the sums stay written out: 0.1 + 0.2 is not the same double as 0.3.
  EXPECT_EQ(starts, (std::vector<double>{0.0, -0.05, -0.1, -0.2, -(0.05 + 0.2), -(0.1 + 0.2)}));
  size_t feet = 0;
  // The quads at the columns' feet are told from other billboards by lifetime and axis alignment.
  // Six of them make one per column.
  for (const CPrimitive* foot : Billboards<CPrimitive>(5)) feet += foot->life == 0.29 && foot->alignToAxis ? 1 : 0;
  EXPECT_EQ(feet, 6u);
  EXPECT_EQ(ModelsOfLife(0.7).size(), 2u);
  const std::vector<CSmoke*> smokes = ListedEffects<CSmoke>();
  ASSERT_EQ(smokes.size(), 2u);
  EXPECT_EQ(smokes[0]->elapsed, 0.2);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"se910", "ef060", "ef073"}));
}

TEST(FxFallingStrikeArms, ArmsRegisterOnce) {
  CEffectArmTable arms;
  EXPECT_TRUE(fx_test::RegistersOnce(RegisterFallingStrikeArms, arms));
}

}  // namespace
