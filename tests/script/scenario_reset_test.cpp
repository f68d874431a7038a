// The scenario reset, the restart, the fast-forward step and its bounds, and the save-point
// state.
#include <gtest/gtest.h>

#include <string>

#include "device/graphics/resources/image_cache.h"
#include "device/sprite/scenario_layer_text_slot.h"
#include "scene/process/process_stack.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/script_music.h"
#include "script/script_process.h"
#include "script/script_stack.h"
#include "tests/script/choice_fixture.h"
#include "vlib/files/resource_names.h"

namespace {

class ScenarioResetTest : public choice_test::ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    script_host_links_t links;
    links.event_callback = OnScriptEvent;
    SetScriptHostLinks(links);
    // The host runs this script when it starts, so `loaded` shows whether a host has been set up.
    WriteScript("_global", "loaded = true");
  }
  void TearDown() override {
    // The tests' links capture their local variables by reference, and those are gone by now; the
    // links must be dropped before anything can call them.
    SetScenarioResetLinks({});
    g_FastForward = FastForwardState{};
    g_SaveSnapshot = SaveSnapshotState{};
    ChoiceTest::TearDown();
  }

  // A sprite layer whose only page lasts `seconds`.
  static CSprite* AddTimedSprite(const char* name, double seconds) {
    // The entry has no plane, only a sprite that it owns. The returned pointer holds until the
    // layer list is cleared.
    LayerEntry& entry = SceneLayerList().emplace_back(0, name, nullptr, 0);
    entry.sprite = std::make_unique<CSprite>();
    entry.sprite->name = name;
    entry.sprite->pages.emplace_back(7, 0, seconds);
    return entry.sprite.get();
  }
};

TEST_F(ScenarioResetTest, ResetEmptiesLayersSlotsMenusProcessesAndFlags) {
  SceneLayerList().emplace_back(0, "BG", new CLayer(), 0);
  AddTimedSprite("s_rina", 1.0);
  g_ScenarioTextSlots[0].text1 = "page";
  g_ScenarioTextSlots[1].lines = {"a", "b"};
  AddChoiceItem("pending", 0, "");
  // Constructing the process is enough to put it on the process stack.
  new CScriptProcess();
  HoldCount = 3;
  g_Links.mode = 1;
  ChoiceRecord = {{0, 1}};
  g_PageWait.page_counter = 12;
  g_SaveSnapshot.label = "chapter";
  SystemFlagWord(kDisableInput) = 1;
  // Saving is the flag that a reset turns on, so it starts at 0 here; the other values start away
  // from the zero or empty state they must return to.
  SystemFlagWord(kSaveEnable) = 0;
  g_SceneBackgroundColor = 0xFF123456;
  int skipped_draws = 0;
  scenario_reset_links_t links;
  links.skip_next_draw = [&] { ++skipped_draws; };
  SetScenarioResetLinks(links);

  ResetScenarioState();
  EXPECT_TRUE(SceneLayerList().empty());
  EXPECT_TRUE(g_ScenarioTextSlots[0].text1.empty());
  EXPECT_TRUE(g_ScenarioTextSlots[1].lines.empty());
  EXPECT_TRUE(CMenu::List().empty());
  EXPECT_TRUE(ProcessStack().empty());
  EXPECT_EQ(HoldCount, 0);
  EXPECT_EQ(g_Links.mode, 0);
  EXPECT_TRUE(ChoiceRecord.empty());
  EXPECT_EQ(g_PageWait.page_counter, 0u);
  EXPECT_TRUE(g_SaveSnapshot.label.empty());
  EXPECT_EQ(SystemFlagWord(kDisableInput), 0);
  EXPECT_EQ(SystemFlagWord(kSaveEnable), 1);
  EXPECT_EQ(g_SceneBackgroundColor, 0xFF000000u);
  EXPECT_EQ(skipped_draws, 1);
  EXPECT_EQ(Eval("loaded"), "true");  // the host is back for the next script
}

// A load asks the next screen clear to keep the scene it made; a reset (a restart, the game's
// end) before that clear must not keep it, or the layers outlive the scenario and the device.
TEST_F(ScenarioResetTest, ResetClearsTheScreenThatALoadAskedToKeep) {
  g_SavePoint.keep_screen = true;
  // Starts as true, so the test also fails if the reset never calls the clear.
  bool keptAtTheClear = true;
  scenario_reset_links_t links;
  // Reads the flag at the moment of the clear. Looking only after the reset would miss a flag that
  // was lowered too late.
  links.clear_scenario_screen = [&] { keptAtTheClear = g_SavePoint.keep_screen; };
  SetScenarioResetLinks(links);
  ResetScenarioState();
  EXPECT_FALSE(keptAtTheClear);
  EXPECT_FALSE(g_SavePoint.keep_screen);
}

TEST_F(ScenarioResetTest, RestartWithoutAStartScriptLeavesTheScenarioEmpty) {
  new CScriptProcess();
  RestartGameScript();
  EXPECT_TRUE(ProcessStack().empty());
  EXPECT_EQ(GetScriptStackFile(0), nullptr);
}

TEST_F(ScenarioResetTest, RestartRunsTheStartScriptFromItsRestartLabel) {
  // A script answers through functions named after itself: one says whether a label exists, one
  // jumps to it, one runs the loop. This one knows only 'restart', so a restart from another label
  // would not be accepted.
  WriteScript("start",
              "function _start_exist_(l) return l == 'restart' end\n"
              "function _start_jump_(l) restarted = l end\n"
              "function _start_loop_() return nil end\n");
  RestartGameScript();
  EXPECT_STREQ(GetScriptStackLabel(0), "restart");
  EXPECT_TRUE(IsTopProcess("Script"));
}

TEST_F(ScenarioResetTest, AFastForwardStepPlaysTheScheduledPagesToTheirEnds) {
  CSprite* sprite = AddTimedSprite("long", 10.0);
  scenario_reset_links_t links;
  // Constructing the page schedules it, and that outlasts the object itself. The 0.25 s end is
  // passed on the third step of 0.1 s, so the sprite's own 10 s page moves by 0.3 s and does not
  // hold the step until its end.
  links.run_script = [] { AnimePage scheduled(7, 0, 0.25); };
  SetScenarioResetLinks(links);
  FastForwardStep();
  EXPECT_NEAR(sprite->pages[0].elapsed, 0.3, 1e-9);  // three steps of 0.1 s
}

TEST_F(ScenarioResetTest, ASaveOfAFadeUpToThreeSecondsWaitsALongerOneDoesNot) {
  // 3.0 sits on the bound and still counts as a fade to wait for; only a longer one is left
  // running while the save point is reached.
  struct Row {
    double seconds;
    bool reached;
  } rows[] = {{2.0, false}, {3.0, false}, {5.0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    SceneLayerList().clear();
    g_SaveSnapshot = SaveSnapshotState{};
    // A fresh state starts with the suppress word set, which would hold back the only update made
    // in this round.
    g_SaveSnapshot.suppress = 0;
    AddTimedSprite("fade", row.seconds);
    UpdateSavePointState();
    EXPECT_EQ(g_SaveSnapshot.busy, !row.reached);
    EXPECT_EQ(g_SaveSnapshot.save_point_reached, row.reached);
  }
  // The start-up's suppress word keeps the first frame from being a save point.
  SceneLayerList().clear();
  g_SaveSnapshot = SaveSnapshotState{};
  // The first update uses up the suppress word, and the second, with nothing else changed, reaches
  // the save point.
  UpdateSavePointState();
  EXPECT_FALSE(g_SaveSnapshot.save_point_reached);
  UpdateSavePointState();
  EXPECT_TRUE(g_SaveSnapshot.save_point_reached);
}

TEST_F(ScenarioResetTest, SkipToTheNextStopIsRefusedDuringALinkChoiceOrWithInputDisabled) {
  WriteScript("talk",
              "function _talk_exist_(l) return true end\n"
              "function _talk_jump_(l) end\n"
              "function _talk_loop_() return nil end\n");
  InitScript();
  ASSERT_TRUE(PushScript(GetResourcePathA(6, "talk"), "top", ": test:"));
  ASSERT_TRUE(IsTopProcess("Script"));
  // Each refusal is tried alone, with the other condition put back, so neither can hide behind the
  // other.
  g_Links.mode = 1;
  EXPECT_FALSE(SkipToNextStop());
  g_Links.mode = 0;
  SystemFlagWord(kDisableInput) = 1;
  EXPECT_FALSE(SkipToNextStop());
  SystemFlagWord(kDisableInput) = 0;

  // A choice stops it.
  int steps = 0;
  scenario_reset_links_t links;
  // The hook takes the place of one script step. The choice appears in the third, so a count of 3
  // shows that the skip checks for a stop after each step and runs no step beyond it.
  links.run_script = [&] {
    if (++steps == 3) AddChoiceItem("A", 0, "");
  };
  SetScenarioResetLinks(links);
  EXPECT_TRUE(SkipToNextStop());
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(FastForwarding());
  EXPECT_NE(g_ChoiceMenu.pending, nullptr);
}

TEST_F(ScenarioResetTest, FastForwardsStopWhenNothingMovesOrTheScriptEnds) {
  WriteScript("talk",
              "function _talk_exist_(l) return true end\n"
              "function _talk_jump_(l) end\n"
              "function _talk_loop_() return nil end\n");
  InitScript();
  ASSERT_TRUE(PushScript(GetResourcePathA(6, "talk"), "top", ": test:"));
  int steps = 0;
  scenario_reset_links_t links;
  links.run_script = [&] { ++steps; };
  SetScenarioResetLinks(links);
  // The counter as a load leaves it: the replay takes 4 as its goal and counts up again from page
  // 0, as the log line shows.
  g_PageWait.page_counter = 4;
  EXPECT_TRUE(ReplayAfterLoad());
  // No step turns a page, so only the stall limit ends the loop. The result is still true; that
  // the goal was missed shows only in the log.
  EXPECT_EQ(steps, kFastForwardStallLimit);
  EXPECT_FALSE(FastForwarding());
  EXPECT_NE(LogText().find("ReplayAfterLoad: no page in 10000 steps at page 0 of 4"), std::string::npos);

  // Pages come: the replay stops at the loaded count.
  steps = 0;
  // Each step turns one page, so the goal of 4 is reached in exactly 4 steps.
  links.run_script = [&] { ++steps, ++g_PageWait.page_counter; };
  SetScenarioResetLinks(links);
  g_PageWait.page_counter = 4;
  EXPECT_TRUE(ReplayAfterLoad());
  EXPECT_EQ(steps, 4);

  // The script ends first.
  links.run_script = [] { ReleaseScript(); InitScript(); };
  SetScenarioResetLinks(links);
  g_PageWait.page_counter = 4;
  EXPECT_TRUE(ReplayAfterLoad());
  EXPECT_NE(LogText().find("ReplayAfterLoad: the script ended at page 0 of 4"), std::string::npos);
}

}  // namespace
