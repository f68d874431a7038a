// The iceberg over the sample's own ice model, loaded from the sample archive as the sample
// battle loads it: the model has the animation set the spell starts, so the spell starts it
// without a failure in the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/ice/iceberg.h"
#include "effect/library/library_arms.h"
#include "effect/resources/effect_camera.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "tests/effect/library/effect_census.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using namespace efEffect;
using effect_census::ListedEffects;
using effect_census::RunFrames;

class FxSampleIceberg : public effect_census::EffectLibraryDeviceTest {
 protected:
  // The base device comes up first, then the shared effect camera is put back to its start. The
  // archive is unpacked last, and the assertion wrapper ends the set-up here if the unpacking
  // fails fatally.
  void SetUp() override {
    EffectLibraryDeviceTest::SetUp();
    GetEffectCamera().Reset();
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  }
  // The camera, the field's render state and the program folder are global, so each is put back
  // here and nothing of this test carries into the next one.
  void TearDown() override {
    EffectLibraryDeviceTest::TearDown();
    GetEffectCamera().Reset();
    ReleaseFieldRenderResources();
    ResetFieldRenderState();
    SetProgramFolder(L"");
  }

  test_support::TempFolder folder_;
};

TEST_F(FxSampleIceberg, TheSampleIcebergRisesThroughItsOwnAnimationSetWithoutAFailure) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 425;
  request.position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
  request.scale = 1.0f;
  // Logging has to be on before the cast. With an empty capture the check for the absent
  // SetAnimation text would pass and prove nothing.
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
  // A frame of zero length comes first, then ten of 0.1 s, so the model has a second of play
  // before the log is read.
  RunFrames(1, 0.0);
  RunFrames(10, 0.1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, testing::Not(testing::HasSubstr("SetAnimation")));

  const auto icebergs = ListedEffects<CIceberg>();
  ASSERT_EQ(icebergs.size(), 1u);
  ASSERT_NE(icebergs[0]->stage.map, nullptr);
  ASSERT_NE(icebergs[0]->stage.map->model, nullptr);
  const D3DObject* object = icebergs[0]->stage.map->model->object;
  ASSERT_NE(object, nullptr);
  // The running set and the set found under the name rise are both number 0, which ties the silent
  // log to the right animation.
  EXPECT_EQ(object->currentSet, 0);
  EXPECT_EQ(object->FindAnimation("rise"), 0);
}

}  // namespace
