// The iceberg over the model tests' stand-in cube: its sizes from the request's scale, the marks
// of one long frame fired once each in order, its hidden model and end, the effect camera's user
// count (also for two overlapping spells and an early delete), and its end without a model.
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
#include "effect/library/spawners/concentration.h"
#include "effect/library/ice/iceberg.h"
#include "effect/library/library_arms.h"
#include "effect/library/common/screen_fade_lights.h"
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

// Three different coordinates, so that swapped axes would show.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Joins the model tests' device with a fresh effect engine and collects the names of the sounds
// played, in order.
class FxIceberg : public instance_test::ModelInstanceTest {
 protected:
  void SetUp() override {
    ModelInstanceTest::SetUp();
    // A failed assertion inside a helper leaves only that helper, so the wrapper is needed to stop
    // the setup here too.
    ASSERT_NO_FATAL_FAILURE(OpenDevice(16, 16));
    ResetFieldRenderState();
    effect_test::ResetEffectEngine();
    GetEffectCamera().Reset();
    velkor::seed_global_random_engine(effect_census::kSeed);
    // The observer holds a pointer to this fixture, so TearDown has to remove it before the
    // fixture is destroyed.
    set_effect_sound_observer([this](const char* name, int, double) { sounds_.emplace_back(name); });
    ASSERT_TRUE(RegisterEffectLibraryArms(arms_));
  }
  void TearDown() override {
    set_effect_sound_observer({});
    // The effects go before the camera is reset, because deleting an iceberg still lowers the
    // camera's user count.
    effect_test::ResetEffectEngine();
    GetEffectCamera().Reset();
    ReleaseFieldRenderResources();
    ResetFieldRenderState();
    ModelInstanceTest::TearDown();
  }

  // Copies the plain cube, byte for byte, to the path of the iceberg's model. A test that leaves
  // this out runs the spell without a model.
  void ProvideModel() {
    std::ifstream cube(program_.path() / "mesh/plain.x", std::ios::binary);
    program_.write("mesh/effect/ice04.x", std::string(std::istreambuf_iterator<char>(cube), {}));
  }
  // The dispatch returns null, so the spell is looked up on the engine's list. The last entry is
  // taken as the newest, which matters when two are cast, and null comes back when none is listed.
  CIceberg* Cast(float scale) {
    SEffectRequest request;
    request.id = 425;
    request.position = kAt;
    request.scale = scale;
    EXPECT_EQ(DispatchEffect(&request, arms_), nullptr);
    const std::vector<CIceberg*> listed = ListedEffects<CIceberg>();
    return listed.empty() ? nullptr : listed.back();
  }
  // The order in which the marker sounds of each mark were heard.
  std::vector<std::string> Heard(const std::vector<std::string>& markers) const {
    std::vector<std::string> heard;
    for (const std::string& sound : sounds_) {
      if (std::find(markers.begin(), markers.end(), sound) != markers.end()) heard.push_back(sound);
    }
    return heard;
  }

  CEffectArmTable arms_;
  std::vector<std::string> sounds_;
};

// At scale 1 the size is 10.5 / 30 = 0.35, and the model is stretched by twice that, 0.7, across
// and by 0.25 upwards. The fourth row of the matrix holds the position.
TEST_F(FxIceberg, SizesFollowTheRequestScaleAndTheModelIsPlacedAtTheFoot) {
  ProvideModel();
  CIceberg* iceberg = Cast(1.0f);
  ASSERT_NE(iceberg, nullptr);
  ASSERT_NE(iceberg->stage.map, nullptr);
  EXPECT_FLOAT_EQ(30.0f * iceberg->size, 10.5f);
  EXPECT_FLOAT_EQ(iceberg->width, 49.0f);
  EXPECT_FLOAT_EQ(iceberg->height, 15.0f);
  const D3DXMATRIX& world = iceberg->stage.map->model->world;
  EXPECT_FLOAT_EQ(world._11, 0.7f);
  EXPECT_FLOAT_EQ(world._22, 0.25f);
  EXPECT_EQ(world._41, kAt.x);
  EXPECT_EQ(world._42, kAt.y);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"ef077b"}));
  EXPECT_EQ(GetEffectCamera().users, 1);
}

TEST_F(FxIceberg, OneLongFrameFiresEveryMarkOnceInOrder) {
  ProvideModel();
  CIceberg* iceberg = Cast(1.0f);
  ASSERT_NE(iceberg, nullptr);
  // Five seconds pass in a single update, so all the marks up to then fall due together and must
  // still fire in time order.
  ASSERT_TRUE(UpdateAt(*iceberg, 5.0, 5.0));
  const std::vector<std::string> markers = {"ef805", "ef051", "ef806", "ef376"};
  // "ef806" opens the cracking and closes the shatter.
  EXPECT_EQ(Heard(markers), (std::vector<std::string>{"ef805", "ef051", "ef806", "ef376", "ef806"}));
  EXPECT_EQ(ListedEffects<CConcentrate>().size(), 3u);
  sounds_.clear();
  // The next short frame is silent and adds no concentration effect, which shows that fired marks
  // are remembered.
  ASSERT_TRUE(UpdateAt(*iceberg, 5.01, 0.01));
  EXPECT_TRUE(Heard(markers).empty());
  EXPECT_EQ(ListedEffects<CConcentrate>().size(), 3u);
}

// Both limits include their own moment: the model is gone at exactly 6.2 s and the spell ends at
// exactly 6.8 s, so it runs on for 0.6 s with the model hidden.
TEST_F(FxIceberg, ModelHidesAt6Point2AndTheSpellEndsAt6Point8) {
  ProvideModel();
  CIceberg* iceberg = Cast(1.0f);
  ASSERT_NE(iceberg, nullptr);
  CModel* model = iceberg->stage.map->model;
  ASSERT_TRUE(UpdateAt(*iceberg, 6.19, 0.01));
  EXPECT_NE(model->flags & CModel::kFlagVisible, 0);
  ASSERT_TRUE(UpdateAt(*iceberg, 6.2, 0.01));
  EXPECT_EQ(model->flags & CModel::kFlagVisible, 0);
  EXPECT_TRUE(UpdateAt(*iceberg, 6.79, 0.01));
  EXPECT_FALSE(UpdateAt(*iceberg, 6.8, 0.01));
}

// The camera counts its users. Its keys and time are filled in beforehand, so that it can be seen
// that the first delete leaves them alone and only the last one clears them.
TEST_F(FxIceberg, TheEffectCameraIsGivenBackByTheLastOfTwoSpells) {
  ProvideModel();
  GetEffectCamera().curve.keys.resize(2);
  GetEffectCamera().elapsed = 0.5;
  CIceberg* first = Cast(1.0f);
  CIceberg* second = Cast(2.0f);
  ASSERT_NE(first, second);
  EXPECT_EQ(GetEffectCamera().users, 2);
  delete first;  // an early delete, mid-spell
  EXPECT_EQ(GetEffectCamera().users, 1);
  EXPECT_EQ(GetEffectCamera().curve.keys.size(), 2u);
  delete second;
  EXPECT_EQ(GetEffectCamera().users, 0);
  EXPECT_TRUE(GetEffectCamera().curve.keys.empty());
  EXPECT_EQ(GetEffectCamera().elapsed, 0.0);
  // Each lit the field again.
  const std::vector<CFieldFade*> fades = ListedEffects<CFieldFade>();
  // Both deletes, the early one included, start a fade of the field towards 1.0 over one second.
  ASSERT_EQ(fades.size(), 2u);
  EXPECT_EQ(fades[0]->target_value, 1.0f);
  EXPECT_EQ(fades[0]->duration, 1.0);
}

// The cast itself still succeeds, plays its opening sound and takes the camera. The missing model
// ends the spell in its first frame, and the camera must be given back on this path too, or its
// user count would stay at one.
TEST_F(FxIceberg, WithoutItsModelItEndsAtItsFirstFrameHavingMadeNothing) {
  ASSERT_NE(Cast(1.0f), nullptr);
  EXPECT_EQ(GetEffectCamera().users, 1);
  effect_census::RunFrames(1, 0.6);
  EXPECT_TRUE(ListedEffects<CIceberg>().empty());
  EXPECT_TRUE(effect_census::Billboards(5).empty());
  EXPECT_EQ(sounds_, (std::vector<std::string>{"ef077b"}));
  EXPECT_EQ(GetEffectCamera().users, 0);
}

}  // namespace
