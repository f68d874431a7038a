// The ambient scene's bindings as scripts call them: the settings they store, the scene they
// make, flag and release, and their argument checks.
#include <gtest/gtest.h>

#include "effect/effect_list.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_mgr.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/effect/recording_effect.h"
#include "tests/script/script_test_host.h"

namespace {

using namespace efEffect;

// Drives the ambient scene through its script bindings and reads the result from the engine's own
// objects. The settings calls write two shared structures, _SceneExec builds a scene from them,
// and the flag and release calls act on the scene that exists at that moment. Since settings and
// scene live outside the fixture, both are reset before and after each test.
class AmbientSceneBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    Reset();
    StartWithBindings("loaded = true");
  }
  // The effects and settings are cleared while the script host is still up, in the reverse order
  // of SetUp.
  void TearDown() override {
    Reset();
    ScriptHostTest::TearDown();
  }
  static void Reset() {
    effect_test::ResetEffectEngine();
    GetSceneInfo() = {};
    GetSceneCamera() = {};
  }
};

TEST_F(AmbientSceneBindings, ArgumentChecks) {
  // The rows cover a missing argument, one of the wrong type and one too many. The text '[no
  // object]' stands for an absent argument, so it is the actual value in the first case and the
  // expected one in the last.
  ExpectArgumentErrors({
      {"_SceneSetInfo(1, 1, 1)",
       "error in function '_SceneSetInfo'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
      {"_SceneSetInfo(1, 1, 1, 1, {})",
       "error in function '_SceneSetInfo'.\n     argument #5 is 'table'; 'string' expected.\n"},
      {"_SceneSetArea(1, 2)", "error in function '_SceneSetArea'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
      {"_SceneSetCamera(0, 1, 2, 'x')",
       "error in function '_SceneSetCamera'.\n     argument #4 is 'string'; 'number' expected.\n"},
      {"_SceneSetFov()", "error in function '_SceneSetFov'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_SceneExec(1)", "error in function '_SceneExec'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_SceneSetActive()", "error in function '_SceneSetActive'.\n     argument #1 is '[no object]'; 'boolean' expected.\n"},
      {"_SceneSetVisible(true, 1)", "error in function '_SceneSetVisible'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"_SceneIsActive(1)", "error in function '_SceneIsActive'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_SceneRelease(true)", "error in function '_SceneRelease'.\n     argument #1 is 'boolean'; '[no object]' expected.\n"},
  });
}

TEST_F(AmbientSceneBindings, SettingsTakeTheirArgumentsInTheScriptsOrder) {
  EXPECT_EQ(Run("_SceneSetInfo(1, 2.5, 3.5, 4, '')"), "");
  // This is a reference to the shared settings, so the checks after later script calls see the new
  // values without fetching it again.
  const SSceneInfo& info = GetSceneInfo();
  EXPECT_EQ(info.type, 1);
  EXPECT_EQ(info.speed, 2.5f);
  EXPECT_EQ(info.size, 3.5f);
  EXPECT_EQ(info.rate, 4.0);
  EXPECT_EQ(info.textureName, "firefly");
  EXPECT_EQ(info.top, 20.0f);
  // The area call has to come second, because _SceneSetInfo with a kind from 0 to 4 writes the
  // area too and would replace these values.
  EXPECT_EQ(Run("_SceneSetInfo(3, 1, 1, 1, '*') _SceneSetArea(9, 8, -7)"), "");
  EXPECT_EQ(info.textureName, "ball_02");
  // The first area argument fills both half widths, and the other two are the top and the bottom.
  EXPECT_EQ(info.halfWidthX, 9.0f);
  EXPECT_EQ(info.halfWidthZ, 9.0f);
  EXPECT_EQ(info.top, 8.0f);
  EXPECT_EQ(info.bottom, -7.0f);
  EXPECT_EQ(Run("_SceneSetInfo(3, 1, 1, 1, 'snow')"), "") << "the image may be left out";
  EXPECT_EQ(info.textureName, "snow");
  EXPECT_EQ(Run("_SceneSetInfo(7, 1, 1, 1, nil)"), "") << "a nil image is the kind's default";
  EXPECT_EQ(info.textureName, "ball_02");
  // The 50 was written by the kind 3 call with 'snow', which replaced the 9 from _SceneSetArea.
  // Kind 7 then left it alone.
  EXPECT_EQ(info.halfWidthX, 50.0f) << "kept by a kind outside 0 to 4";

  // A first argument of 0 stores the starting angles. A first argument of 2 stores the end angles
  // and becomes the duration, leaving the starting angles as they were.
  EXPECT_EQ(Run("_SceneSetCamera(0, 90, 45, 10) _SceneSetCamera(2, 0, 0, 0) _SceneSetFov(30)"), "");
  const SSceneCamera& camera = GetSceneCamera();
  EXPECT_EQ(camera.fromYaw, 90.0f * kSceneRadiansPerDegree);
  EXPECT_EQ(camera.fromPitch, 45.0f * kSceneRadiansPerDegree);
  EXPECT_EQ(camera.fromRoll, 10.0f * kSceneRadiansPerDegree);
  EXPECT_EQ(camera.toYaw, 0.0f);
  EXPECT_EQ(camera.duration, 2.0);
  EXPECT_EQ(camera.fov, 30.0f * kSceneRadiansPerDegree);
}

TEST_F(AmbientSceneBindings, ExecMakesOneSceneTheFlagsFollowAndReleaseEndsIt) {
  EXPECT_EQ(Eval("tostring(_SceneIsActive()) .. tostring(_SceneIsVisible())"), "falsefalse");
  EXPECT_EQ(Run("_SceneSetActive(true) _SceneRelease()"), "") << "nothing without a scene";
  EXPECT_EQ(Run("_SceneSetInfo(0, 0.01, 1, 1, '') _SceneExec(false)"), "");
  // The lines below dereference the scene, so the test must stop here if none was made.
  ASSERT_NE(CSceneMgr::Existing(), nullptr);
  EXPECT_EQ(CSceneMgr::Existing()->Particles().size(), 0u) << "no warm-up";
  EXPECT_EQ(Eval("tostring(_SceneIsActive()) .. tostring(_SceneIsVisible())"), "truetrue");
  EXPECT_EQ(Run("_SceneSetVisible(false)"), "");
  EXPECT_EQ(Eval("tostring(_SceneIsActive()) .. tostring(_SceneIsVisible())"), "truefalse");
  // The scene from the earlier _SceneExec(false) still exists here. The single entry in layer 5
  // below shows that the new scene takes its place and does not join it.
  EXPECT_EQ(Run("_SceneExec(true)"), "");
  EXPECT_EQ(CSceneMgr::Existing()->Particles().size(), 150u);
  EXPECT_EQ(EffectLayerCount(5), 1);
  EXPECT_EQ(Run("_SceneRelease()"), "");
  EXPECT_EQ(CSceneMgr::Existing(), nullptr);
  EXPECT_EQ(EffectLayerCount(5), 0);
  EXPECT_EQ(GetSceneInfo().type, 0) << "the settings outlive the scene";
}

TEST_F(AmbientSceneBindings, HostileNumbersAndNamesNeitherStallNorLeaveTheProgramFolder) {
  // Capturing has to start before the scripts run, or the log line about the folder would be
  // missed.
  testing::internal::CaptureStderr();
  // In Lua 0/0 is NaN, 1e39 lies beyond the largest float of about 3.4e38, and 2147483648 is one
  // more than a signed 32-bit integer holds. The doubled escapes reach the binding as single
  // backslashes.
  EXPECT_EQ(Run("_SceneSetInfo(3, 1e308, 0/0, 1e300, '..\\\\..\\\\secret') _SceneExec(true)"
                " _SceneSetCamera(1e308, 0/0, 1e39, -1e39) _SceneSetFov(0/0) _SceneExec(true)"
                " _SceneSetInfo(2147483648, 1, 1, 0/0, string.rep('a', 100000)) _SceneExec(true)"),
            "");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("leaves the program folder"), std::string::npos) << log;
  ASSERT_NE(CSceneMgr::Existing(), nullptr);
  // The particle count must stay bounded although the last settings give NaN as the rate and the
  // scene was asked to warm up.
  EXPECT_LE(CSceneMgr::Existing()->Particles().size(), 20u);
}

}  // namespace
