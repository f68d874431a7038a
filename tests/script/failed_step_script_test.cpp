// A battle's "kill" handler that raises an error: the handler's scenario player goes, so the
// battle is on top again and its wait for the event ends; the error stays counted.
#include "script/failed_step_script.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/call_script.h"
#include "script/script_process.h"
#include "script/script_stack.h"
#include "tests/script/script_process_fixture.h"
#include "tests/script/script_test_host.h"
#include "vlib/files/resource_names.h"

namespace {

std::string Path(const char* name) { return GetResourcePathA(6, name); }

// The scene waits at "top"; the battle script's "kill" calls what does not exist.
const char* const kScene =
    "function _scene_exist_(label) return label == 'top' end\n"
    "function _scene_jump_(label) end\n"
    "function _scene_loop_(label) return nil end\n";
const char* const kBattle =
    "function _battle_exist_(label) return label == 'kill' or label == 'seize' end\n"
    "function _battle_jump_(label) end\n"
    "function _battle_loop_(label)\n"
    "  if label == 'kill' then no_such_binding() end\n"
    "  return 'r'\n"
    "end\n";

class FailedStepScript : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    script_host_links_t links;
    links.event_callback = OnScriptEvent;
    SetScriptHostLinks(links);
    InitScript();
    WriteScript("scene", kScene);
    WriteScript("battle", kBattle);
    ASSERT_TRUE(ExecScript(Path("scene").c_str(), "top"));
    battle_ = new CProcess("Battle");  // the process stack owns it
    ClearLog();
  }

  // What the battle's step queue does with its step: call the handler, then run its first frame.
  void RaiseEvent(const char* label) {
    ASSERT_TRUE(CallScript(Path("battle").c_str(), label));
    ASSERT_EQ(GetTopProcess()->is_named("Script"), true);
    if (!RunScript()) DropFailedStepScript();
  }

  CProcess* battle_ = nullptr;
};

TEST_F(FailedStepScript, AnErrorInTheHandlerLogsItAndHandsTheTopBackToTheBattle) {
  RaiseEvent("kill");
  const std::string log = LogText();
  EXPECT_NE(log.find("no_such_binding"), std::string::npos) << log;
  EXPECT_NE(log.find("the step battle[kill] stopped on an error"), std::string::npos) << log;
  EXPECT_EQ(GetTopProcess(), battle_);
  ASSERT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_STREQ(GetScriptStackFile(0), "scene");
  EXPECT_NE(ScriptErrorCount, 0) << "the scenario beneath stays blocked as after any error";
  EXPECT_FALSE(RunScript());

  // The next event runs again: the call resets the count.
  RaiseEvent("seize");
  EXPECT_EQ(ScriptErrorCount, 0);
  EXPECT_EQ(GetTopProcess(), battle_);
  EXPECT_EQ(LuaScript->stack.size(), 1u);
}

TEST_F(FailedStepScript, AFailedScenarioWithNoModeBeneathStaysAsItWas) {
  battle_->Release();
  Run("function _scene_loop_(label) error('broken scene') end");
  EXPECT_FALSE(RunScript());
  EXPECT_FALSE(DropFailedStepScript());
  EXPECT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_TRUE(GetTopProcess()->is_named("Script"));
}

TEST_F(FailedStepScript, AScriptThatRunsWellIsNotDropped) {
  ASSERT_TRUE(CallScript(Path("battle").c_str(), "seize"));
  Run("function _battle_loop_(label) return nil end");
  EXPECT_TRUE(RunScript());
  EXPECT_FALSE(DropFailedStepScript());
  EXPECT_EQ(LuaScript->stack.size(), 2u);
  EXPECT_TRUE(GetTopProcess()->is_named("Script"));
}

// The same through the scenario player's own frame, as the battle meets it.
class FailedStepScriptFrame : public script_test::ScriptProcessTest {};

TEST_F(FailedStepScriptFrame, TheHandlersPlayerGoesInItsFirstFrame) {
  ASSERT_NE(StartCountingScript(), nullptr);
  WriteScript("battle", kBattle);
  CProcess* battle = new CProcess("Battle");  // the process stack owns it
  ASSERT_TRUE(CallScript(Path("battle").c_str(), "kill"));
  ASSERT_TRUE(GetTopProcess()->is_named("Script"));
  Frame();
  EXPECT_EQ(GetTopProcess(), battle);
  ASSERT_EQ(LuaScript->stack.size(), 1u);
  EXPECT_STREQ(GetScriptStackFile(0), "count");
}

}  // namespace
