// The bindings to the "Script" process as scripts call them: the cancel label, the relative
// wait and a layer's animation state, the curtain, the restart request and the re-run
// interrupt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/sprite/scenario_layer.h"
#include "device/sprite/scene_layers.h"
#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "platform/clock/elapsed_time.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/choices/choice_replay.h"
#include "script/message_window/page_wait_state.h"
#include "script/process/scenario_wait_state.h"
#include "script/scenario_state.h"
#include "script/scene_draw.h"
#include "script/script_process.h"
#include "script/system_flags.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// A game mode that notes the frame times it is updated with.
class RecordingProcess : public CProcess {
 public:
  explicit RecordingProcess(const char* name) : CProcess(name) {}
  bool update(double dt) override {
    steps.push_back(dt);
    return true;
  }
  std::vector<double> steps;
};

// An effect past its first update that adds up the time it is given.
class TimedEffect : public efEffect::CEffect {
 public:
  // Registers itself in the effect list on construction, so a test just creates it with new.
  // TearDown's ClearEffects empties that list.
  explicit TimedEffect(uint32_t groups) : CEffect(1, groups, groups, 0.0, efEffect::kRegisterInsert) {
    flags |= efEffect::kEffectUpdated;
  }
  bool Update(double dt) override {
    given += dt;
    return true;
  }
  double given = 0.0;
};

// The fixture runs process bindings as script text and checks the globals they write: wait times,
// the curtain, skip flags and restart requests. Script processes and game modes are built as
// locals; construction puts them on the process stack, so the one declared last is on top. Reset
// runs before and after each test because the flags, waits and scenario modes are shared by the
// whole program.
class ScenarioProcessBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    Reset();
    StartWithBindings("loaded = true");
  }
  void TearDown() override {
    efEffect::ClearEffects();
    Reset();
    ScriptHostTest::TearDown();
  }
  static void Reset() {
    ResetSystemFlagsToStart();
    ResetScenarioWaitState();
    SceneLayerList().clear();
    // An area that starts at 0 has no margins, which is the state in which the curtain stays
    // still.
    g_SceneGameArea = {0, 0, 1280, 720};
    g_ScenarioModes = ScenarioModes{};
    UntilNextStop = 0;
    StopReached = 0;
    g_RequestedTimeTotal = 0.0;
  }
};

TEST_F(ScenarioProcessBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_wait({}, 2)", "error in function '_wait'.\n     argument #1 is 'table'; 'string' expected.\n"},
      {"_wait('', 'x')", "error in function '_wait'.\n     argument #2 is 'string'; 'number' expected.\n"},
      {"_curtain(1, 2)", "error in function '_curtain'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_SetCancelLabel({})", "error in function '_SetCancelLabel'.\n     argument #1 is 'table'; 'string' expected.\n"},
      {"_GetCancelLabel(1)", "error in function '_GetCancelLabel'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_FromStartScript(1)", "error in function '_FromStartScript'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_strict_wait(1)", "error in function '_strict_wait'.\n     argument #2 is '[no object]'; 'boolean' expected.\n"},
      {"_skip('x')", "error in function '_skip'.\n     argument #1 is 'string'; 'number' expected.\n"},
  });
}

TEST_F(ScenarioProcessBindings, TheCancelLabelLivesOnTheTopmostScriptProcess) {
  // Without a "Script" process the queries answer nil and false, and setting a label does nothing
  // but raises no error.
  EXPECT_EQ(Eval("_GetCancelLabel()"), "nil");  // no "Script" process
  EXPECT_EQ(Eval("_IsCancelInput()"), "false");
  EXPECT_EQ(Run("_SetCancelLabel('skip')"), "");

  // The second process lies above the first, so the label goes to upper and leaves lower empty.
  CScriptProcess lower;
  CScriptProcess upper;
  EXPECT_EQ(Run("_SetCancelLabel('skip')"), "");
  EXPECT_EQ(upper.cancel_label, "skip");
  EXPECT_TRUE(lower.cancel_label.empty());
  EXPECT_EQ(Eval("_GetCancelLabel()"), "skip");

  upper.cancel_flag = true;
  EXPECT_EQ(Eval("_IsCancelInput()"), "true");
  EXPECT_EQ(Run("_SetCancelLabel('other')"), "");
  EXPECT_TRUE(upper.cancel_flag);  // a new label keeps the flag
  // An empty label, like nil below, removes the label and the flag together, whereas replacing one
  // label with another keeps the flag.
  EXPECT_EQ(Run("_SetCancelLabel('')"), "");
  EXPECT_EQ(Eval("_GetCancelLabel()"), "nil");
  EXPECT_EQ(Eval("_IsCancelInput()"), "false");
  upper.cancel_label = "x";
  upper.cancel_flag = true;
  EXPECT_EQ(Run("_SetCancelLabel(nil)"), "");
  EXPECT_TRUE(upper.cancel_label.empty());
  EXPECT_FALSE(upper.cancel_flag);
}

TEST_F(ScenarioProcessBindings, AWaitHoldsForItsMillisecondsBySkipAndEffects) {
  struct Case {
    const char* name;
    int32_t effects;
    int32_t skip;
    uint32_t wait;
  };
  // 1.5 seconds become 1500 ms. Skipping shortens the hold to 1 ms, and with effects off there is
  // none. WaitMs is set to 7 before each case, so a 0 must have been written by the call.
  const Case cases[] = {{"effects on", 1, 0, 1500}, {"skipping", 1, 1, 1}, {"effects off", 0, 0, 0}};
  for (const Case& c : cases) {
    SystemFlagWord(kAdvEffectEnableFlag) = c.effects;
    g_SystemFlags[kMsgSkipFlag] = c.skip;
    g_PageWait.WaitMs = 7;
    EXPECT_EQ(Eval("_wait('', 1.5)"), "0") << c.name;
    EXPECT_EQ(g_PageWait.WaitMs, c.wait) << c.name;
  }
  SystemFlagWord(kAdvEffectEnableFlag) = 1;
  g_SystemFlags[kMsgSkipFlag] = 0;
  EXPECT_EQ(Eval("_wait('', -3)"), "0");
  EXPECT_EQ(g_PageWait.WaitMs, 0u);

  // A fast re-run schedules the time instead of holding.
  g_ScenarioModes.restoring = true;
  // While restoring, the 2 seconds are added to the requested total and WaitMs stays 0, so a
  // replay does not stop at each wait.
  EXPECT_EQ(Eval("_wait('', 2, true)"), "0");
  EXPECT_EQ(g_PageWait.WaitMs, 0u);
  EXPECT_DOUBLE_EQ(g_RequestedTimeTotal, 2.0);
}

TEST_F(ScenarioProcessBindings, AWaitOnALayerNameAnswersWhetherItsPagesRun) {
  auto* layer = new CLayer();
  SceneLayerList().emplace_back(0, "Door", layer, 0);
  g_PageWait.WaitMs = 9;
  // Given a name, _wait becomes a query: 1 for a layer without pages, 2 once it has one, 0 for no
  // such layer. Case is ignored, and the time argument leaves WaitMs alone.
  EXPECT_EQ(Eval("_wait('door', 1)"), "1");
  layer->pages.emplace_back(4, 0, 1.0);
  EXPECT_EQ(Eval("_wait('DOOR', 1)"), "2");
  EXPECT_EQ(Eval("_wait('window', 1)"), "0");
  EXPECT_EQ(g_PageWait.WaitMs, 9u);  // no wait set
}

TEST_F(ScenarioProcessBindings, TheCurtainMovesOnlyWhenTheGameAreaHasMargins) {
  g_SystemFlags[kMsgSkipMode] = 1;
  g_SystemFlags[kMsgSkipFlag] = 1;
  EXPECT_EQ(Run("_curtain(true, -1)"), "");
  EXPECT_EQ(g_SceneCurtain.time, 0.0);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);  // skip still ends
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 0);

  // The area now starts at x = 160, which leaves a margin. A negative time selects the default of
  // 0.5 s, and the first argument becomes the direction, 1 for true and 0 for false.
  g_SceneGameArea = {160, 0, 1440, 720};
  EXPECT_EQ(Run("_curtain(true, -1)"), "");
  EXPECT_EQ(g_SceneCurtain.time, 0.5);
  EXPECT_EQ(g_SceneCurtain.direction, 1);
  EXPECT_EQ(Run("_curtain(false, 2)"), "");
  EXPECT_EQ(g_SceneCurtain.time, 2.0);
  EXPECT_EQ(g_SceneCurtain.direction, 0);
}

TEST_F(ScenarioProcessBindings, AStrictWaitSetsItsDeadlineAndWhetherTheReaderMayCutIt) {
  struct Case {
    const char* name;
    const char* call;
    int32_t effects;
    int32_t skip;
    bool restoring;
    double deadline;  // -1: now + 0.0001
    int32_t mode;
  };
  // The number is a deadline on the elapsed clock, not a length: 12.5 is stored as 12.5. Effects
  // off, restoring, a negative number and NaN all give a deadline of 0. An interruptible wait
  // without a deadline gets id -1, while "negative" is not interruptible and keeps 0. Skipping
  // sets a deadline just ahead of now, even with effects off.
  const Case cases[] = {
      {"plain", "_strict_wait(12.5, false)", 1, 0, false, 12.5, 0},
      {"interruptible", "_strict_wait(12.5, true)", 1, 0, false, 12.5, 1},
      {"no deadline, interruptible", "_strict_wait(0, true)", 1, 0, false, 0.0, -1},
      {"effects off", "_strict_wait(12.5, true)", 0, 0, false, 0.0, -1},
      {"restoring", "_strict_wait(12.5, true)", 1, 0, true, 0.0, -1},
      {"negative", "_strict_wait(-4, false)", 1, 0, false, 0.0, 0},
      {"NaN", "_strict_wait(0/0, true)", 1, 0, false, 0.0, -1},
      {"skipping", "_strict_wait(12.5, true)", 0, 1, false, -1.0, 1},
  };
  for (const Case& c : cases) {
    SystemFlagWord(kAdvEffectEnableFlag) = c.effects;
    g_SystemFlags[kMsgSkipFlag] = c.skip;
    g_ScenarioModes.restoring = c.restoring;
    const double before = GetElapsedTime();
    EXPECT_EQ(Run(c.call), "") << c.name;
    // The clock moves between the call and the check, so this deadline is held between readings
    // taken before and after the call.
    if (c.deadline < 0.0) {
      EXPECT_GE(g_PageWait.StrictWaitEnd, before + 0.0001) << c.name;
      EXPECT_LE(g_PageWait.StrictWaitEnd, GetElapsedTime() + 0.0001) << c.name;
    } else {
      EXPECT_EQ(g_PageWait.StrictWaitEnd, c.deadline) << c.name;
    }
    EXPECT_EQ(g_PageWait.StrictWaitId, c.mode) << c.name;
    EXPECT_EQ(Eval("_GetSystemFlag(22)"), c.mode == -1 ? "true" : "false") << c.name;
  }
}

TEST_F(ScenarioProcessBindings, ACurtainOfNaNSecondsSlidesForTheDefaultTime) {
  g_SceneGameArea = {160, 0, 1440, 720};
  // Every comparison with NaN is false, so a test for a negative time alone would let it through.
  // It gets the same 0.5 s as -1.
  EXPECT_EQ(Run("_curtain(true, 0/0)"), "");
  EXPECT_EQ(g_SceneCurtain.time, 0.5);
}

TEST_F(ScenarioProcessBindings, SkipStepsTheFirstActiveGameModeBelowTheScenarioOnce) {
  // The stack from the bottom is "Battle", "Camp", then the script process. The walk starts below
  // the script and ends at "Camp", so "Battle" gets no time.
  RecordingProcess below("Battle");
  RecordingProcess mode("Camp");
  CScriptProcess script;
  EXPECT_EQ(Run("_skip(0.75)"), "");
  EXPECT_EQ(mode.steps, std::vector<double>{0.75});
  EXPECT_TRUE(below.steps.empty());

  mode.active = 0;  // the walk stops at an inactive mode
  EXPECT_EQ(Run("_skip(0.5)"), "");
  EXPECT_EQ(mode.steps.size(), 1u);
  EXPECT_TRUE(below.steps.empty());

  mode.active = 1;
  g_ScenarioModes.restoring = true;
  // While restoring, no mode is stepped and the time is added to the requested total instead. The
  // -1 adds nothing, which leaves 2.0.
  EXPECT_EQ(Run("_skip(2) _skip(-1)"), "");
  EXPECT_EQ(mode.steps.size(), 1u);
  EXPECT_DOUBLE_EQ(g_RequestedTimeTotal, 2.0);
}

TEST_F(ScenarioProcessBindings, SkipAdvancesOnlyTheScenarioEffects) {
  auto* scenario = new TimedEffect(efEffect::kEffectScenarioGroup);
  auto* battle = new TimedEffect(efEffect::kEffectBaseGroup);
  auto* actor = new TimedEffect(efEffect::kEffectAttachedGroup);
  CScriptProcess script;
  EXPECT_EQ(Run("_skip(0.5)"), "");
  EXPECT_EQ(scenario->given, 0.5);
  EXPECT_EQ(battle->given, 0.0);
  EXPECT_EQ(actor->given, 0.0);
  // The step is limited to the scenario group, yet the mask covers all groups again afterwards. A
  // mask left narrowed would keep battle and actor effects frozen in later updates.
  EXPECT_EQ(efEffect::EffectUpdateMask, efEffect::kEffectAllGroups);
}

TEST_F(ScenarioProcessBindings, RestartAndInterruptSetTheirRequests) {
  EXPECT_EQ(Run("_FromStartScript()"), "");
  EXPECT_EQ(g_ScenarioWait.RestartRequested, 1);

  EXPECT_EQ(Run("InterruptSkip()"), "");
  // InterruptSkip acts on a replay in progress. Outside one it leaves StopReached at 0, so a later
  // replay is not cut short by an old request.
  EXPECT_EQ(StopReached, 0);  // nothing re-runs
  g_ScenarioModes.restoring = true;
  EXPECT_EQ(Run("InterruptSkip()"), "");
  EXPECT_EQ(StopReached, 1);
}

}  // namespace
