// The "Script" process's frame: the reader's advance, hide, cancel, skip and auto inputs, the
// waits it counts down, the input lock after another mode, and the frames a dialog holds.
#include <gtest/gtest.h>

#include <cstring>

#include "device/sound/ds_sound.h"
#include "platform/clock/elapsed_time.h"
#include "platform/sound/sound_buffer.h"
#include "scene/process/process_stack.h"
#include "script/backlog/backlog_window.h"
#include "script/choices/scenario_hold_state.h"
#include "script/message/message_log.h"
#include "script/process/script_process_links.h"
#include "script/viewer/variable_viewer.h"
#include "script/script_stack.h"
#include "script/message/text_runs.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/window_planes.h"
#include "script/process/scenario_wait_state.h"
#include "script/process/script_holds.h"
#include "script/message_window/system_flag_commands.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"
#include "tests/script/scenario_sound_fixture.h"
#include "tests/script/script_process_fixture.h"

namespace script_test {
namespace {

constexpr uint32_t kEnter = 0x0D, kEscape = 0x1B, kSpace = 0x20, kLeft = 0x25, kDown = 0x28, kNumpad2 = 0x62;

// A run of the page still waiting to be revealed.
void QueuePendingRun() {
  CTextRun run;
  // A run with a time above zero is still to come. The tests below see an advance bring it to 0.0,
  // and set -1.0 by hand for a run that has been drawn.
  run.time = 5.0;
  run.text = "later";
  g_PageTiming.runs.push_back(run);
}

// Each round commits a page, shows with one idle frame that the script is held, then gives the
// input. A single frame must then end the page, close the window and run the script, so the count
// rises by exactly one.
TEST_F(ScriptProcessTest, EachAdvanceInputEndsAShownPageAndTheScriptRunsInTheSameFrame) {
  struct Case {
    const char* name;
    uint32_t key;  // 0: a left click
  };
  const Case cases[] = {{"Enter", kEnter}, {"Down", kDown}, {"keypad 2", kNumpad2}, {"left click", 0}};
  ASSERT_NE(StartCountingScript(), nullptr);
  Frame();
  for (const Case& c : cases) {
    CommitTestPage();
    const int runs = ScriptRuns();
    Frame();
    EXPECT_EQ(ScriptRuns(), runs) << c.name << ": the page waits";
    if (c.key != 0) Key(c.key, true);
    else Button(0, true);
    Frame();
    EXPECT_EQ(g_PageWait.PageWait, 0) << c.name;
    EXPECT_EQ(CurrentMessageWindow().line_counter, -1) << c.name;
    EXPECT_EQ(CurrentMessageWindow().state, kWindowClosed) << c.name;
    EXPECT_EQ(ScriptRuns(), runs + 1) << c.name;
    // The release and the extra frame leave no input down for the next round. The script may run
    // again here, so the count is read afresh at the top of the loop.
    if (c.key != 0) Key(c.key, false);
    else Button(0, false);
    Frame();
  }
}

TEST_F(ScriptProcessTest, AClickOutsideTheClientAreaDoesNotAdvance) {
  ASSERT_NE(StartCountingScript(), nullptr);
  CommitTestPage();
  inside_ = false;
  Click(0);
  EXPECT_EQ(g_PageWait.PageWait, 1);
}

// The first Enter is spent on the reveal: the run's time drops from 5.0 to 0.0 and the page still
// waits. Only the second, with nothing left to reveal, ends the page.
TEST_F(ScriptProcessTest, AnAdvanceWhileThePageRevealsShowsItWholeFirst) {
  ASSERT_NE(StartCountingScript(), nullptr);
  CommitTestPage();
  QueuePendingRun();
  Tap(kEnter);
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(g_PageTiming.runs[0].time, 0.0);  // due at once
  g_PageTiming.runs[0].time = -1.0;              // drawn (no device here)
  Tap(kEnter);
  EXPECT_EQ(g_PageWait.PageWait, 0);
}

// One turn is spread over two frames. The first reveals the text, puts the sum back at rest and
// leaves PendingAdvance at 1; the second has no new wheel input and ends the page from that flag
// alone.
TEST_F(ScriptProcessTest, AWheelTurnTowardTheReaderRevealsThenAdvancesOnTheNextFrame) {
  ASSERT_NE(StartCountingScript(), nullptr);
  CommitTestPage();
  QueuePendingRun();
  Wheel(-120);
  Frame();
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(g_ScenarioWait.PendingAdvance, 1);
  EXPECT_EQ(WheelAccumulator, WheelRestValue());
  g_PageTiming.runs[0].time = -1.0;  // drawn (no device here)
  Frame();
  EXPECT_EQ(g_PageWait.PageWait, 0);
  EXPECT_EQ(g_ScenarioWait.PendingAdvance, 0);
}

TEST_F(ScriptProcessTest, AWheelTurnAwayOnlyResetsTheSumAndABlockedWheelWaits) {
  ASSERT_NE(StartCountingScript(), nullptr);
  CommitTestPage();
  Wheel(120);
  Frame();
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(WheelAccumulator, WheelRestValue());

  // The block of 0.5 outlasts one frame of 1/60, so the turn is neither acted on nor thrown away.
  g_ScenarioWait.WheelBlockTime = 0.5;
  Wheel(-120);
  Frame();
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_LT(WheelAccumulator, -60);  // kept for when the block ends
}

TEST_F(ScriptProcessTest, HugeWheelDeltasDoNotOverflowTheSum) {
  ASSERT_NE(StartCountingScript(), nullptr);
  // This sum can drop by only ten more, so a plain addition of -30000 would overflow, which C++
  // leaves undefined for signed integers.
  WheelAccumulator = INT32_MIN + 10;
  Wheel(-30000);
  Frame();
  EXPECT_EQ(g_PageWait.PageWait, 0);  // no page: the advance only resets the sum
  EXPECT_EQ(WheelAccumulator, WheelRestValue());
}

TEST_F(ScriptProcessTest, RightClicksHideAndShowBothWindowsWhileThePageWaits) {
  ASSERT_NE(StartCountingScript(), nullptr);
  CommitTestPage();
  Click(1);
  EXPECT_EQ(CurrentMessageWindow().state, kWindowClosed);
  EXPECT_EQ(g_PageWait.PageWait, 1);
  // The fade starts at 0.2 and one frame of 1/60 has already been taken off, so adding that frame
  // back gives the starting value.
  EXPECT_FLOAT_EQ(WindowFadeTime + 1.0f / 60.0f, 0.2f);  // the close fade runs
  Click(1);
  EXPECT_EQ(CurrentMessageWindow().state, kWindowOpenCurrent);
  EXPECT_EQ(g_PageWait.PageWait, 1);

  // An advance input brings hidden windows back without ending the page.
  Click(1);
  Tap(kEnter);
  EXPECT_EQ(CurrentMessageWindow().state, kWindowOpenCurrent);
  EXPECT_EQ(g_PageWait.PageWait, 1);
}

// Without a label Escape falls through to hiding the window. With one set, Space takes the cancel
// path instead: it raises the flag, ends the page, plays one effect and lets the script run.
TEST_F(ScriptProcessTest, ACancelInputTakesTheLabelOnlyWhileOneIsSet) {
  CScriptProcess* script = StartCountingScript();
  ASSERT_NE(script, nullptr);
  CommitTestPage();
  Tap(kEscape);  // no label: Escape hides the window
  EXPECT_FALSE(script->cancel_flag);
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(CurrentMessageWindow().state, kWindowClosed);

  // Brings back a waiting page with an open window after the Escape hid it; otherwise the window
  // check at the end could not tell a cancel from a hide.
  CommitTestPage();
  script->cancel_label = "skip";
  const int runs = ScriptRuns();
  Tap(kSpace);
  EXPECT_TRUE(script->cancel_flag);
  EXPECT_EQ(g_PageWait.PageWait, 0);
  EXPECT_EQ(effects_, (std::vector<std::string>{"se002"}));
  EXPECT_EQ(CurrentMessageWindow().state, kWindowOpenCurrent);  // the cancel was not also a hide
  EXPECT_GT(ScriptRuns(), runs);
}

// A frame of 1/60 s is 16.67 ms and is cut to 16, so six frames take 96 off 100 and leave 4. The
// seventh has more to take than is left and must stop at 0, because the count is unsigned and
// would wrap. The script runs in that same frame.
TEST_F(ScriptProcessTest, ARelativeWaitCountsWholeMillisecondsAndANonPositiveFrameCountsNone) {
  ASSERT_NE(StartCountingScript(), nullptr);
  Frame();
  const int runs = ScriptRuns();
  g_PageWait.WaitMs = 100;
  // A negative frame time must not reach the subtraction, where it would lengthen the wait instead
  // of leaving it at 100.
  Frame(0.0);
  Frame(-1.0);
  EXPECT_EQ(g_PageWait.WaitMs, 100u);
  for (int i = 0; i < 6; ++i) Frame();  // 16 ms each
  EXPECT_EQ(g_PageWait.WaitMs, 4u);
  EXPECT_EQ(ScriptRuns(), runs);
  Frame();
  EXPECT_EQ(g_PageWait.WaitMs, 0u);
  EXPECT_EQ(ScriptRuns(), runs + 1);
}

// The two holds are tried one at a time, a frame each, so a failure of either would raise the
// count. The last frame has neither and runs the script once.
TEST_F(ScriptProcessTest, HoldsKeepTheScriptFromRunning) {
  ASSERT_NE(StartCountingScript(), nullptr);
  Frame();
  const int runs = ScriptRuns();
  HoldCount = 1;
  Frame();
  HoldCount = 0;
  toplevel_menu_ = true;
  Frame();
  toplevel_menu_ = false;
  EXPECT_EQ(ScriptRuns(), runs);
  Frame();
  EXPECT_EQ(ScriptRuns(), runs + 1);
}

TEST_F(ScriptProcessTest, AClickCutsOnlyAnInterruptibleStrictWaitShortAndFlag22Tells) {
  ASSERT_NE(StartCountingScript(), nullptr);
  Frame();
  for (const bool interruptible : {false, true}) {
    SCOPED_TRACE(interruptible);
    const int runs = ScriptRuns();
    // The deadline lies far past the clock, so it cannot run out by itself in either round; only
    // the click can let the script go.
    StrictWaitForScript(GetElapsedTime() + 1000.0, interruptible);
    Frame();
    EXPECT_EQ(ScriptRuns(), runs);  // held by the deadline
    Click(0);
    EXPECT_EQ(ScriptRuns() > runs, interruptible);
    EXPECT_EQ(GetSystemFlag(kStrictWaitSkipped), interruptible);
    // The round that ignores the click leaves its deadline standing, so the wait state is cleared
    // before the next one.
    ResetScenarioWaitState();
  }
}

// A waiting page, a 5000 ms wait and auto mode are set up together, and one frame under skip must
// clear all three. The same frame raises kMsgSkipFlag from the latched kMsgSkipMode.
TEST_F(ScriptProcessTest, SkipEndsPagesAndWaitsAndStopsAutoMode) {
  ASSERT_NE(StartCountingScript(), nullptr);
  CommitTestPage();
  g_SystemFlags[kMsgSkipMode] = 1;
  g_SystemFlags[kMsgAutoMode] = 1;
  g_PageWait.WaitMs = 5000;
  Frame();
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 1);
  EXPECT_EQ(g_SystemFlags[kMsgAutoMode], 0);
  EXPECT_EQ(g_PageWait.WaitMs, 0u);
  EXPECT_EQ(g_PageWait.PageWait, 0);
  EXPECT_EQ(CurrentMessageWindow().line_counter, -1);
  EXPECT_EQ(CurrentMessageWindow().state, kWindowClosed);

  // A right click stops the latched skip.
  CommitTestPage();
  Click(1);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);
}

class ScriptProcessVoiceTest : public ScriptProcessTest {
 protected:
  void WriteVoice(const std::string& name, uint32_t frames) {
    program_.write("voice/" + name + ".wav", MonoWav(frames));
  }
};

TEST_F(ScriptProcessVoiceTest, AutoModeWaitsForTheVoiceBeforeItsWaitRunsDown) {
  ASSERT_NE(StartCountingScript(), nullptr);
  WriteVoice("Vt0001", 80000);
  CommitTestPage();
  g_SystemFlags[kMsgAutoMode] = 1;
  Frame();  // the page's wait becomes the auto interval
  EXPECT_EQ(g_PageWait.PageWait, 0);
  const uint32_t wait = g_PageWait.WaitMs;
  ASSERT_GT(wait, 0u);
  EXPECT_EQ(g_PageWait.AutoWaitSaved, wait);

  ASSERT_TRUE(PlayVoice("Vt0001"));
  // Ten frames would take 160 ms off the wait if it were counting.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(g_PageWait.WaitMs, wait);  // held while the voice plays

  // Stopping the buffer ends the voice without playing out its length. The very next frame must
  // both drop it from the list and take its own 16 ms off the wait.
  PlayingVoices().front()->buffer()->Stop();
  Frame();
  EXPECT_TRUE(PlayingVoices().empty());
  EXPECT_EQ(g_PageWait.WaitMs, wait - 16);
}

// A page, a wait, skip mode and a held Enter would each change something on a normal frame. They
// are set together to show that none takes effect while dialog_ is on.
TEST_F(ScriptProcessTest, ADialogFrameRunsOnlyTheEndOfTheFrame) {
  ASSERT_NE(StartCountingScript(), nullptr);
  Frame();
  const int runs = ScriptRuns();
  CommitTestPage();
  dialog_ = true;
  g_PageWait.WaitMs = 500;
  g_SystemFlags[kMsgSkipMode] = 1;
  Key(kEnter, true);
  Frame();
  EXPECT_EQ(g_PageWait.PageWait, 1);
  EXPECT_EQ(g_PageWait.WaitMs, 500u);
  EXPECT_EQ(g_SystemFlags[kMsgSkipFlag], 0);
  EXPECT_EQ(ScriptRuns(), runs);
}

TEST_F(ScriptProcessTest, AnotherModeAboveLocksInputUntilEveryKeyIsUp) {
  CScriptProcess* script = StartCountingScript();
  ASSERT_NE(script, nullptr);
  {
    // Constructing a CProcess puts it on top of the process stack and leaving the scope takes it
    // off, so this update of the script happens while it is not the top process.
    CProcess camp("Camp");
    script->update(1.0 / 60);  // a frame under the camp
  }
  EXPECT_EQ(ScriptProcessInput().InputLock, 1);
  // The key goes down before the first frame after the camp is gone. With nothing held, that frame
  // would lift the lock, as the last one below does.
  Key(kLeft, true);
  Frame();
  Frame();
  EXPECT_EQ(ScriptProcessInput().InputLock, 1);
  Key(kLeft, false);
  Frame();
  EXPECT_EQ(ScriptProcessInput().InputLock, 0);
}

TEST_F(ScriptProcessTest, WhileTheBacklogIsOpenNoScriptRunsAndARightClickClosesIt) {
  ASSERT_NE(StartCountingScript(), nullptr);
  Frame();
  CMessageEntry entry;
  entry.name = "e0";
  entry.lines.push_back("text");
  GetMessageWindow().log.push_back(entry);
  OpenBacklog(false);
  ASSERT_TRUE(IsBacklogOpen());
  const int runs = ScriptRuns();
  Frame();
  Frame();
  EXPECT_EQ(ScriptRuns(), runs);
  Click(1);
  EXPECT_FALSE(IsBacklogOpen());
  EXPECT_EQ(effects_, (std::vector<std::string>{"se002"}));
}

TEST_F(ScriptProcessTest, ARestartRequestRunsTheStartScriptAtItsRestartLabelAtTheEndOfTheFrame) {
  ASSERT_NE(StartCountingScript(), nullptr);
  // The script knows only the label 'restart', and its loop answers nil, so it waits there and
  // stays on the stack for the checks below.
  WriteScript("start",
              "function _start_exist_(l) return l == 'restart' end\n"
              "function _start_jump_(l) end\n"
              "function _start_loop_() return nil end\n");
  Frame();
  g_ScenarioWait.RestartRequested = 1;
  Frame();
  EXPECT_EQ(g_ScenarioWait.RestartRequested, 0);
  EXPECT_STREQ(GetScriptStackFile(0), "start");
  EXPECT_STREQ(GetScriptStackLabel(0), "restart");
  EXPECT_TRUE(IsTopProcess("Script"));
}

TEST_F(ScriptProcessTest, TypingTheViewerWordInAWindowOpensTheVariableCheckOnce) {
  char typed[80] = "abcVorMelta";
  script_process_links_t links;
  links.typed_keys = [&typed] { return typed; };
  links.windowed = [this] { return windowed_; };
  SetScriptProcessLinks(links);
  ASSERT_NE(StartCountingScript(), nullptr);
  // In full screen the word is left in the buffer, so the same characters open the viewer one
  // frame later, once windowed_ is true. Letters typed before the word and its case do not matter.
  windowed_ = false;
  Frame();
  EXPECT_EQ(g_VariableViewer, nullptr);  // full screen
  windowed_ = true;
  Frame();
  ASSERT_NE(g_VariableViewer, nullptr);
  EXPECT_TRUE(platform::win::IsWindowVisible(g_VariableViewer)) << "the window appears, not only its list";
  EXPECT_STREQ(typed, "");
  platform::win::Dialog* opened = g_VariableViewer;
  std::strcpy(typed, "vormelta");
  Frame();
  EXPECT_EQ(g_VariableViewer, opened);
  EXPECT_STREQ(typed, "vormelta");  // one viewer at a time
  // The pointer is global and outlives the test, so it is nulled along with the window; a stale
  // one would keep a later test from opening its own viewer.
  platform::win::DestroyWindow(g_VariableViewer);
  g_VariableViewer = nullptr;
}

}  // namespace
}  // namespace script_test
