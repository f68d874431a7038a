// The effects shown over the scenario: its frame advances only the scenario group after the
// billboard view and the effect lights, and clears the effect camera's frame requests; its
// picture draws only the scenario group of effect layer 5, after the lights.
#include <gtest/gtest.h>

#include <string>

#include "effect/effect_globals.h"
#include "effect/effect_lights.h"
#include "effect/effect_update.h"
#include "effect/resources/effect_camera.h"
#include "scene/process/process_stack.h"
#include "script/scene_draw.h"
#include "device/sprite/scene_layers.h"
#include "tests/effect/recording_effect.h"
#include "tests/script/script_process_fixture.h"
#include "tests/support/headless_device.h"
#include "vlib/files/file_layer.h"

namespace script_test {
namespace {

using effect_test::MakeEffect;
using effect_test::recording_setup_t;

constexpr uint32_t kScenario = efEffect::kEffectScenarioGroup;

class ScenarioEffectsTest : public ScriptProcessTest {
 protected:
  void SetUp() override {
    ScriptProcessTest::SetUp();
    effect_test::ResetEffectEngine();
    // The lights write into the same log as the recording effects, which makes their order against
    // the updates visible.
    efEffect::CLight::SetApplyLightsHook([this] { log_.push_back("lights"); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is.
    efEffect::CLight::SetApplyLightsHook({});
    effect_test::ResetEffectEngine();
    GetEffectCamera().Reset();
    ScriptProcessTest::TearDown();
  }

  effect_test::effect_log_t log_;
};

TEST_F(ScenarioEffectsTest, TheFrameAdvancesOnlyTheScenarioGroupAfterTheLights) {
  ASSERT_NE(StartCountingScript(), nullptr);
  // The two effects differ only in their update mask: the first carries the scenario group, the
  // second keeps the default.
  auto* scenario = MakeEffect("scenario", &log_, recording_setup_t{.layer = 5, .update_mask = kScenario});
  auto* battle = MakeEffect("battle", &log_, recording_setup_t{.layer = 5});
  // A value of the test's own, set so that the last check can tell whether the frame puts the old
  // mask back.
  efEffect::EffectUpdateMask = 0x5u;
  Frame(0.25);
  Frame(0.25);
  // Both effects are called in each frame, so the log shows order but not which of them advanced;
  // the recorded times below show that.
  EXPECT_EQ(log_, (effect_test::effect_log_t{"lights", "scenario updated", "battle updated", "lights",
                                              "scenario updated", "battle updated"}));
  // The first update gets 0 s although the frame lasted 0.25 s, and the second gets the full 0.25
  // s. The effect outside the group gets 0 s both times: it is visited but stands still.
  EXPECT_EQ(scenario->updates, (std::vector<double>{0.0, 0.25}));
  EXPECT_EQ(battle->updates, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(efEffect::EffectUpdateMask, 0x5u) << "the filter holds for the call alone";
}

TEST_F(ScenarioEffectsTest, TheCameraFrameRequestsAreClearedOnlyWhenTheFirstIsSet) {
  ASSERT_NE(StartCountingScript(), nullptr);
  SEffectCamera& camera = GetEffectCamera();
  // The second request alone must survive a frame; once the first is set as well, one frame clears
  // both.
  camera.frameRequests[1] = 1;
  Frame();
  EXPECT_EQ(camera.frameRequests[1], 1);
  camera.frameRequests[0] = 1;
  Frame();
  EXPECT_EQ(camera.frameRequests[0], 0);
  EXPECT_EQ(camera.frameRequests[1], 0);
}

// Drawing needs a device but no running script, so this fixture builds on the headless device and
// repeats the effect set-up of the one above.
class ScenarioEffectsDrawTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(32, 32));
    effect_test::ResetEffectEngine();
    efEffect::CLight::SetApplyLightsHook([this] { log_.push_back("lights"); });
  }
  void TearDown() override {
    efEffect::CLight::SetApplyLightsHook({});
    effect_test::ResetEffectEngine();
    ProcessStack().clear();
    HeadlessDeviceTest::TearDown();
  }

  effect_test::effect_log_t log_;
};

TEST_F(ScenarioEffectsDrawTest, ThePictureDrawsTheScenarioGroupOfLayerFiveAfterTheLights) {
  // Each of the other two effects misses one condition: "battle" is on layer 5 without the
  // scenario mask, "other layer" has the mask but is on layer 4. A draw that checked only one of
  // them would log an extra line.
  MakeEffect("scenario", &log_, recording_setup_t{.layer = 5, .draw_mask = kScenario});
  MakeEffect("battle", &log_, recording_setup_t{.layer = 5});
  MakeEffect("other layer", &log_, recording_setup_t{.layer = 4, .draw_mask = kScenario});
  efEffect::UpdateEffects(0.0);
  // The update before the draw logs its own entries; they are dropped so that only the draw's
  // remain.
  log_.clear();
  // Direct3D accepts draw calls only between BeginScene and EndScene.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawSceneLayers(1.0f);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(log_, (effect_test::effect_log_t{"lights", "scenario drew in 5"}));
}

}  // namespace
}  // namespace script_test
