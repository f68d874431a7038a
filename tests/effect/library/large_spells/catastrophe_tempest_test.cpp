// The catastrophe and the tempest over the model tests' stand-in cube, and the flame spiral:
// the effect camera's user count across overlapping spells, the impacts' alternating variant,
// the tempest's wait, reveal and darkening, its end without a model, and the spiral's tempo.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/large_spells/catastrophe.h"
#include "effect/library/fire/fire.h"
#include "effect/library/library_arms.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/library/large_spells/tempest.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/resources/effect_camera.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "tests/effect/library/effect_census.h"
#include "tests/model/instance/model_instance_fixture.h"
#include "vlib/random/random_engine.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;
using effect_census::UpdateAt;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Casts go through a real arm table, while every sound asked for lands in two lists kept in step:
// entry i of the names belongs to entry i of the delays.
class FxGrandSpell : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    ResetFieldRenderState();
    // The effects, camera and random engine are global. Clearing them and seeding with a fixed
    // value makes the counts below independent of the tests run before.
    effect_test::ResetEffectEngine();
    GetEffectCamera().Reset();
    velkor::seed_global_random_engine(effect_census::kSeed);
    set_effect_sound_observer([this](const char* name, int, double delay) {
      sounds_.emplace_back(name);
      delays_.push_back(delay);
    });
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  void TearDown() override {
    // The observer captures the fixture, so it is removed before anything else is torn down.
    set_effect_sound_observer({});
    effect_test::ResetEffectEngine();
    GetEffectCamera().Reset();
    ReleaseFieldRenderResources();
    ResetFieldRenderState();
    ModelInstanceTest::TearDown();
  }

  // Copies the fixture's plain cube to the path of the tempest's model. It has to run before the
  // tempest is made; a test that leaves it out gets the spell without a model.
  void ProvideTornado() {
    std::ifstream cube(program_.path() / "mesh/plain.x", std::ios::binary);
    program_.write("mesh/effect/eftest_tornad.x", std::string(std::istreambuf_iterator<char>(cube), {}));
  }
  void Cast(int32_t id, float scale) {
    SEffectRequest request;
    request.id = id;
    request.position = kAt;
    request.scale = scale;
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
  }

  CEffectArmTable arms_;
  std::vector<std::string> sounds_;
  std::vector<double> delays_;
};

TEST_F(FxGrandSpell, OverlappingSpellsGiveTheEffectCameraBackWithTheLast) {
  ProvideTornado();
  // Three dummy keys make the camera's clearing visible: they must outlive the first spell and
  // vanish with the second.
  GetEffectCamera().curve.keys.resize(3);
  Cast(426, 1.0f);
  Cast(427, 1.0f);
  EXPECT_EQ(GetEffectCamera().users, 2);
  CCatastrophe* catastrophe = ListedEffects<CCatastrophe>().at(0);
  EXPECT_FLOAT_EQ(catastrophe->size, 0.4f);
  // The plane is level and passes through the cast point: with y = 2 it is (0, 1, 0, -2), which is
  // zero wherever y is 2.
  EXPECT_EQ(catastrophe->ground, D3DXPLANE(0.0f, 1.0f, 0.0f, -kAt.y));
  delete catastrophe;
  EXPECT_EQ(GetEffectCamera().users, 1);
  EXPECT_EQ(GetEffectCamera().curve.keys.size(), 3u);
  delete ListedEffects<CTempest>().at(0);
  EXPECT_EQ(GetEffectCamera().users, 0);
  EXPECT_TRUE(GetEffectCamera().curve.keys.empty());
  // No frame has run, so neither spell has darkened the field yet. The two fades come from the two
  // deletions, one for each spell.
  EXPECT_EQ(ListedEffects<CFieldFade>().size(), 2u);
}

// A spell that ends when the user count is already zero must not take it to -1, nor wipe keys,
// times and elapsed time that may belong to someone else by then.
TEST_F(FxGrandSpell, ASpellEndingWithNoCameraUserLeftLeavesTheCameraKeys) {
  Cast(426, 1.0f);
  GetEffectCamera().users = 0;  // as after a reset while the spell played
  GetEffectCamera().curve.keys.resize(3);
  GetEffectCamera().curve.times.resize(3);
  GetEffectCamera().elapsed = 0.5;
  delete ListedEffects<CCatastrophe>().at(0);
  EXPECT_EQ(GetEffectCamera().users, 0);
  EXPECT_EQ(GetEffectCamera().curve.keys.size(), 3u);
  EXPECT_EQ(GetEffectCamera().curve.times.size(), 3u);
  EXPECT_EQ(GetEffectCamera().elapsed, 0.5);
  // the field is lit again all the same
  EXPECT_EQ(ListedEffects<CFieldFade>().size(), 1u);
}

TEST_F(FxGrandSpell, CatastropheImpactsCountUpAndItEndsAt7Point5) {
  // The raw pointer is kept because the effect is also found through the effects list. An update
  // that returns false does not free it, so the test deletes it at the end.
  auto* catastrophe = std::make_unique<CCatastrophe>(kAt, 0.4f).release();
  // Stones only before 4.4 s: 0.03 s marks crossed.
  ASSERT_TRUE(UpdateAt(*catastrophe, 0.3, 0.3));
  EXPECT_EQ(ListedEffects<CCatasStone>().size(), 10u);
  EXPECT_EQ(catastrophe->impact_count, 0);
  ASSERT_TRUE(UpdateAt(*catastrophe, 0.6, 0.3));
  EXPECT_EQ(catastrophe->impact_count, 3);
  ASSERT_TRUE(UpdateAt(*catastrophe, 0.7, 0.1));
  EXPECT_EQ(catastrophe->impact_count, 4);
  const size_t stones = ListedEffects<CCatasStone>().size();
  // The time jumps from 0.7 to 5.0, but the step passed is 0.1, so this update stands for the span
  // from 4.9 to 5.0, which lies wholly after the last stone.
  ASSERT_TRUE(UpdateAt(*catastrophe, 5.0, 0.1));
  EXPECT_EQ(ListedEffects<CCatasStone>().size(), stones);
  ASSERT_TRUE(UpdateAt(*catastrophe, 6.1, 0.1));
  EXPECT_EQ(catastrophe->impact_count, 5);
  EXPECT_TRUE(UpdateAt(*catastrophe, 7.49, 0.1));
  // The end is inclusive: 7.49 s still plays and exactly 7.5 s is over.
  EXPECT_FALSE(UpdateAt(*catastrophe, 7.5, 0.01));
  delete catastrophe;
}

TEST_F(FxGrandSpell, TempestWaitsThenRevealsStrikesDarkensAndHides) {
  ProvideTornado();
  auto* tempest = std::make_unique<CTempest>(kAt, 2.0f).release();
  ASSERT_NE(tempest->stage.map, nullptr);
  EXPECT_EQ(tempest->stage.alphaFirst, 0.0f);
  // The stand-in cube spans 2 units on each axis.
  EXPECT_FLOAT_EQ(tempest->height, 2.0f * (tempest->stage.boundsMax.y - tempest->stage.boundsMin.y));
  // Sounds asked for while the spell was being made are dropped, so the list holds just what the
  // updates ask for.
  sounds_.clear();
  // The wait lasts 0.8 s, and w in the notes below is the time since then. Here w is -0.01, so
  // nothing may sound or show.
  ASSERT_TRUE(UpdateAt(*tempest, 0.79, 0.79));
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(tempest->stage.alphaFirst, 0.0f);
  ASSERT_TRUE(UpdateAt(*tempest, 1.8, 1.01));  // w = 1: half revealed, the field darkening
  EXPECT_EQ(sounds_, (std::vector<std::string>{"ef117b", "ef940b"}));
  // The two alphas lie one either side of the reveal: 1.5 and -0.5 average to 0.5. Once the model
  // is whole both are exactly 1.
  EXPECT_FLOAT_EQ(tempest->stage.alphaFirst, 1.5f);
  EXPECT_FLOAT_EQ(tempest->stage.alphaSecond, -0.5f);
  const std::vector<CFieldFade*> fades = ListedEffects<CFieldFade>();
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_EQ(fades[0]->target_value, 0.0f);
  EXPECT_TRUE(ListedEffects<CLightningVolt>().empty());
  ASSERT_TRUE(UpdateAt(*tempest, 3.0, 0.1));  // w = 2.2: whole, striking in pairs
  EXPECT_EQ(tempest->stage.alphaFirst, 1.0f);
  EXPECT_EQ(tempest->stage.alphaSecond, 1.0f);
  EXPECT_EQ(ListedEffects<CLightningVolt>().size(), 2u);
  // The count is still one, so the darkening is started once and not again by later updates.
  EXPECT_EQ(ListedEffects<CFieldFade>().size(), 1u);
  ASSERT_TRUE(UpdateAt(*tempest, 6.8, 0.1));  // w = 6: fading out
  EXPECT_FLOAT_EQ(tempest->stage.alphaFirst, 1.5f);
  EXPECT_FALSE(UpdateAt(*tempest, 7.0, 0.2));
  delete tempest;
}

// With no model file the cast still lists the spell, silently. Its first frame has to remove it
// and also give back the camera user it took, or the count would stay raised.
TEST_F(FxGrandSpell, TempestWithoutItsModelEndsAtItsFirstFrame) {
  Cast(427, 1.0f);
  ASSERT_EQ(ListedEffects<CTempest>().size(), 1u);
  EXPECT_TRUE(sounds_.empty());
  effect_census::RunFrames(1, 0.1);
  EXPECT_TRUE(ListedEffects<CTempest>().empty());
  EXPECT_EQ(GetEffectCamera().users, 0);
}

// Both ids make the same 102 fires, 100 small ones and a pair at the centre; they differ in how
// soon the last pair lights, after 2 s or after 1 s.
TEST_F(FxGrandSpell, FlameSpiralLightsItsLastPairAtTheCentreByItsTempo) {
  struct Case {
    int32_t id;
    double lastPairAt;
  };
  for (const Case& row : {Case{428, 2.0}, Case{679, 1.0}}) {
    SCOPED_TRACE(row.id);
    effect_test::ResetEffectEngine();
    // Both lists are emptied together, because the front name and the front delay are compared as
    // one call.
    sounds_.clear();
    delays_.clear();
    Cast(row.id, 2.0f);
    const std::vector<CFire*> fires = ListedEffects<CFire>();
    ASSERT_EQ(fires.size(), 102u);
    std::vector<CFire*> centre;
    for (CFire* fire : fires) {
      // The centre pair is told apart by its flame_max of 36, as the position of a fire in the
      // list is not relied on.
      if (fire->flame_max == 36) centre.push_back(fire);
    }
    ASSERT_EQ(centre.size(), 2u);
    for (CFire* fire : centre) {
      EXPECT_EQ(fire->position, kAt);
      // A negative elapsed time is a delay: a fire that starts at -2.0 reaches zero, and lights,
      // two seconds later.
      EXPECT_DOUBLE_EQ(fire->elapsed, -row.lastPairAt);
      EXPECT_EQ(fire->flame_size, 0.6f);
      EXPECT_EQ(fire->flame_spread, 13.5f);
      EXPECT_EQ(fire->smoke_scale, fire->wave_size);
    }
    // The small fires have no flames: they show by their smoke and heat waves alone.
    for (CFire* fire : fires) {
      if (fire->flame_max == 36) continue;
      EXPECT_EQ(fire->flame_size, 0.0f);
      EXPECT_GT(fire->smoke_scale, 0.0f);
      EXPECT_FLOAT_EQ(fire->wave_size, 1.25f * fire->smoke_scale);
    }
    double earliest = 0.0;
    // The maximum starts from 0.0, so it ends above zero as soon as one fire has a positive
    // elapsed time. Staying at zero shows that no fire starts already aged.
    for (CFire* fire : fires) earliest = std::max(earliest, fire->elapsed);
    EXPECT_EQ(earliest, 0.0);
    ASSERT_FALSE(sounds_.empty());
    EXPECT_EQ(sounds_.front(), "ef063");
    // The first sound is held back by the same time as the centre pair, so it is heard as they
    // light.
    EXPECT_DOUBLE_EQ(delays_.front(), row.lastPairAt);
  }
}

}  // namespace
