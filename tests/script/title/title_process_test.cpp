// The title process's message hook and update: clicks become "Result" and a pending call, the
// latches swallow duplicate button messages, the access code opens every flag, and the exit
// request ends the process with its list.
#include "script/title/title_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/win/cursor.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "effect/effect_lights.h"
#include "effect/resources/billboard_view.h"
#include "scene/process/process_stack.h"
#include "lua/script_variables.h"
#include "script/title/title_cursor.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "script/title/title_popup.h"
#include "tests/effect/recording_effect.h"
#include "tests/script/script_test_host.h"

namespace {

namespace win = platform::win;

// Sets up three items side by side: A is index 0 at x 0 to 100, B is index 1 at x 200 to 300, C is
// index 2 at x 400 to 500. The tests pick an item by its x, so 10 hits A, 210 hits B and 450 hits
// C.
class TitleProcessTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    win::ResetMessageQueue();
    TitleInputLock = 0;
    InitTitleItems();
    AddItem({0, 0, 100, 50}, 5, -1, "");    // A
    AddItem({200, 0, 300, 50}, 6, 16, "");  // B
    AddItem({400, 0, 500, 50}, -1, -1, ""); // C: not clickable
    BuildCursorCells();
    ExecTitle();
    // Cleared last, so a "Result" found by a test can only come from the messages that test sent.
    ClearScriptVars();
  }
  void TearDown() override {
    ReleaseTitleProcess();
    TitleItemsState.reset();
    ResetTitleFlags();
    ClearScriptVars();
    win::ResetMessageQueue();
    ScriptHostTest::TearDown();
  }

  // A result of -1 means the item does not answer that button. The list takes ownership of the
  // item, and its position in the list is the index that press, hover and pending hold.
  void AddItem(win::RECT rect, int32_t left, int32_t right, const char* label) {
    auto item = std::make_unique<CTitleItem>();
    item->rect = rect;
    item->left_result = left;
    item->right_result = right;
    item->label = label;
    item->script = "title";
    TitleItemsState->items.push_back(std::move(item));
  }

  // The pointer at (x, y), then the message.
  bool Send(uint32_t message, int32_t x, int32_t y) {
    // The message carries no coordinates (lParam is 0), so the pointer has to be in place before
    // the hook runs. The value returned is the hook's own: false when it took the message, true
    // when it passes on.
    win::SetCursorPos(x, y);
    return TitleProcess->hook(nullptr, message, 0, 0);
  }

  CTitleItems& List() { return *TitleItemsState; }
};

// A click needs its press and release on the same item. Here the press is on 0 and the release on
// 1, so nothing is chosen and "Result" is never written, yet hover still follows the pointer to B.
TEST_F(TitleProcessTest, PressingOneItemAndReleasingOnAnotherSelectsNothing) {
  EXPECT_FALSE(Send(win::WM_LBUTTONDOWN, 10, 10));
  EXPECT_EQ(List().press, 0);
  EXPECT_FALSE(Send(win::WM_LBUTTONUP, 210, 10));
  EXPECT_EQ(List().selected, -1);
  EXPECT_EQ(List().pending, -1);
  EXPECT_EQ(List().hover, 1);
  EXPECT_FALSE(HasScriptVar("Result"));
}

TEST_F(TitleProcessTest, PressAndReleaseOnOneItemChoosesIt) {
  Send(win::WM_LBUTTONDOWN, 210, 10);
  Send(win::WM_LBUTTONUP, 220, 20);
  EXPECT_EQ(List().selected, 1);
  EXPECT_EQ(List().pending, 1);
  EXPECT_EQ(GetScriptVar("Result"), 6);
  // Releasing outside every clickable item clears the press.
  Send(win::WM_LBUTTONDOWN, 10, 10);
  // x 450 is inside C, which has no results: the press on A is dropped, but hover becomes 2, since
  // hover also covers items that cannot be clicked.
  Send(win::WM_LBUTTONUP, 450, 10);
  EXPECT_EQ(List().press, -1);
  EXPECT_EQ(List().hover, 2);
}

TEST_F(TitleProcessTest, ASecondButtonDownWithoutAnUpIsIgnored) {
  Send(win::WM_LBUTTONDOWN, 10, 10);
  // If this second press replaced the first, press would be 1 and the release over A below would
  // choose nothing.
  Send(win::WM_LBUTTONDOWN, 210, 10);  // the pad bridge and the system both sent one
  EXPECT_EQ(List().press, 0);
  Send(win::WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(List().pending, 0);
  EXPECT_EQ(GetScriptVar("Result"), 5);
}

// A right click acts on the press, not the release. The latch is set even by a press on an item
// without a right result, so the next press over B is swallowed until a button-up clears it.
TEST_F(TitleProcessTest, RightClicksChooseAtOnceAndLatchUntilTheRelease) {
  Send(win::WM_RBUTTONDOWN, 10, 10);  // A has no right result
  EXPECT_EQ(List().right_latch, 1);
  EXPECT_EQ(List().pending, -1);
  Send(win::WM_RBUTTONDOWN, 210, 10);
  EXPECT_EQ(List().pending, -1) << "latched";
  Send(win::WM_RBUTTONUP, 210, 10);
  Send(win::WM_RBUTTONDOWN, 210, 10);
  EXPECT_EQ(List().pending, 1);
  EXPECT_EQ(GetScriptVar("Result"), 16);
}

// The wParam tells the two sources apart: kTitleBridgeButton for the bridge, 0 for the system. A
// press reported by both must count once, even when the bridge's pair arrives after the system's
// release, while two presses from the system alone must still count as two.
TEST_F(TitleProcessTest, OneRightPressReportedByTheSystemAndTheBridgeChoosesOnce) {
  // The orders seen in the game: the bridge's poll may fall before the press, between press
  // and release, or after the release of a quick click.
  struct Row {
    const char* name;
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    int choices;
  } rows[] = {
      {"bridge after the release",
       {{win::WM_RBUTTONDOWN, 0}, {win::WM_RBUTTONUP, 0}, {win::WM_RBUTTONDOWN, kTitleBridgeButton},
        {win::WM_RBUTTONUP, kTitleBridgeButton}},
       1},
      {"bridge first",
       {{win::WM_RBUTTONDOWN, kTitleBridgeButton}, {win::WM_RBUTTONDOWN, 0}, {win::WM_RBUTTONUP, kTitleBridgeButton},
        {win::WM_RBUTTONUP, 0}},
       1},
      {"two quick clicks", {{win::WM_RBUTTONDOWN, 0}, {win::WM_RBUTTONUP, 0}, {win::WM_RBUTTONDOWN, kTitleBridgeButton},
        {win::WM_RBUTTONUP, kTitleBridgeButton}, {win::WM_RBUTTONDOWN, 0}, {win::WM_RBUTTONUP, 0},
        {win::WM_RBUTTONDOWN, kTitleBridgeButton}, {win::WM_RBUTTONUP, kTitleBridgeButton}},
       2},
      {"the system alone (the bridge missed them)",
       {{win::WM_RBUTTONDOWN, 0}, {win::WM_RBUTTONUP, 0}, {win::WM_RBUTTONDOWN, 0}, {win::WM_RBUTTONUP, 0}},
       2},
  };
  for (const Row& row : rows) {
    // Each row starts from a new process and item list, so latches left by one order of messages
    // cannot affect the next.
    ReleaseTitleProcess();
    InitTitleItems();
    AddItem({200, 0, 300, 50}, 6, 16, "");
    ExecTitle();
    int choices = 0;
    win::SetCursorPos(210, 10);
    for (const auto& [message, wparam] : row.messages) {
      // Reset before each message, so that every choice shows up again as pending 0, the index of
      // the only item. Without it one choice would be counted for all later messages too.
      List().pending = -1;
      TitleProcess->hook(nullptr, message, wparam, 0);
      if (List().pending == 0) ++choices;
    }
    EXPECT_EQ(choices, row.choices) << row.name;
  }
}

TEST_F(TitleProcessTest, TheInputLockAndOtherMessagesPassOn) {
  // With the lock set the hook passes button messages on and leaves press at -1. With it clear,
  // keys and characters still pass on, while a mouse move is taken and updates hover.
  TitleInputLock = 1;
  EXPECT_TRUE(Send(win::WM_LBUTTONDOWN, 10, 10));
  EXPECT_TRUE(Send(win::WM_RBUTTONDOWN, 10, 10));
  EXPECT_EQ(List().press, -1);
  TitleInputLock = 0;
  EXPECT_TRUE(Send(win::WM_CHAR, 10, 10));
  EXPECT_TRUE(Send(win::WM_KEYDOWN, 10, 10));
  EXPECT_FALSE(Send(win::WM_MOUSEMOVE, 210, 10));
  EXPECT_EQ(List().hover, 1);
}

TEST_F(TitleProcessTest, TheUpdateUsesUpThePendingChoiceEvenWhenTheCallFails) {
  // No script provides this label, so the call fails. The pending choice must be cleared all the
  // same, or every later update would try it again.
  List().items[1]->label = "no_such_label";
  Send(win::WM_LBUTTONDOWN, 210, 10);
  Send(win::WM_LBUTTONUP, 210, 10);
  TitleProcess->update(0.25);
  EXPECT_EQ(List().pending, -1);
  EXPECT_EQ(List().last, 1);
  EXPECT_DOUBLE_EQ(List().hover_time, 0.0) << "the call restarts the balloon's clock";
  // With no choice pending, the clock simply adds the step: 0.0 + 0.25.
  TitleProcess->update(0.25);
  EXPECT_DOUBLE_EQ(List().hover_time, 0.25);
}

TEST_F(TitleProcessTest, TheUpdateAdvancesEveryEffectGroupAfterTheLightsAndLeavesTheViewStale) {
  effect_test::ResetEffectEngine();
  effect_test::effect_log_t log;
  efEffect::CLight::SetApplyLightsHook([&] { log.push_back("lights"); });
  auto* effect = effect_test::MakeEffect("sparks", &log, {.layer = 5});
  TitleProcess->update(0.25);
  TitleProcess->update(0.25);
  EXPECT_EQ(log, (effect_test::effect_log_t{"lights", "sparks updated", "lights", "sparks updated"}));
  // Both updates of the title pass 0.25, but the effect gets 0.0 on its first and the full step
  // only on its second.
  EXPECT_EQ(effect->updates, (std::vector<double>{0.0, 0.25}));
  EXPECT_FALSE(GetBillboardView().valid);
  // The hook holds a reference to the local log, so it has to be removed before the test returns.
  efEffect::CLight::SetApplyLightsHook({});
  effect_test::ResetEffectEngine();
}

TEST_F(TitleProcessTest, ExitDrawsCapturesAndEndsTheProcessAndItsList) {
  // This only asks for the end; the next update carries it out, releasing the process and the item
  // list and leaving the stack empty.
  ExitTitle();
  TitleProcess->update(0.0);
  EXPECT_EQ(TitleProcess, nullptr);
  EXPECT_EQ(TitleItemsState, nullptr);
  EXPECT_TRUE(ProcessStack().empty());
}

TEST_F(TitleProcessTest, UnderAnotherProcessTheTitleRestsUntilActiveMouse) {
  // A newer process on the stack puts the title to rest at its next update. It is released before
  // ActiveMouse, which then sets active again and also turns the input lock on.
  CProcess* scene = new CProcess("Script");
  TitleProcess->update(0.0);
  EXPECT_EQ(TitleProcess->active, 0);
  EXPECT_EQ(TitleProcess->visible, 0);
  scene->Release();
  ActiveMouse();
  EXPECT_EQ(TitleProcess->active, 1);
  EXPECT_EQ(TitleInputLock, 1);
  TitleInputLock = 0;
}

// The reader takes no arguments, so the test fills this global before each TitlePadInput to decide
// what the bridge sees.
TitleInputState bridgeInput;
TitleInputState BridgeInput() { return bridgeInput; }

TEST_F(TitleProcessTest, ThePadBridgesMessagesReachTheHookThroughTheQueue) {
  SetTitleInputReader(BridgeInput);
  const auto pump = [&] {
    win::MSG message{};
    while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
      TitleProcess->hook(nullptr, message.message, message.wParam, message.lParam);
    }
  };
  // Pressed over A (the system's own button-down arrives as well), released over B.
  win::SetCursorPos(10, 10);
  bridgeInput = TitleInputState{};
  // 0x80 marks a button as held. Held now but not in previous_mouse gives a button-down; the
  // reverse, further down, gives a button-up.
  bridgeInput.mouse[0] = 0x80;
  TitlePadInput(0.0);
  win::PostMessage(nullptr, win::WM_LBUTTONDOWN, 0, 0);
  pump();
  EXPECT_EQ(List().press, 0);
  win::SetCursorPos(210, 10);
  bridgeInput = TitleInputState{};
  // The release falls over B while press still holds A, so hover moves to 1 and nothing is chosen.
  bridgeInput.previous_mouse[0] = 0x80;
  TitlePadInput(0.0);
  pump();
  EXPECT_EQ(List().pending, -1);
  EXPECT_EQ(List().hover, 1);
  // Enter from the pad over B chooses it.
  bridgeInput = TitleInputState{};
  bridgeInput.pad[0] = 0x80;
  TitlePadInput(0.0);
  pump();  // WM_KEYDOWN Enter -> the cursor posts the click
  pump();
  EXPECT_EQ(List().pending, 1);
  EXPECT_EQ(GetScriptVar("Result"), 6);
  // The reader is global state; putting it back keeps later tests from reading bridgeInput.
  SetTitleInputReader(nullptr);
}

// Only the end of the buffer counts: two letters in front do no harm, one letter after the code
// spoils the match, and seven letters are too few.
TEST(TitleAccessCode, TheLastEightLettersInAnyCaseOpenEveryFlag) {
  struct Row {
    const char* typed;
    bool opens;
  } rows[] = {{"kestrova", true}, {"xxKESTROVA", true}, {"kestrovax", false}, {"estrova", false}, {"", false}};
  for (const Row& row : rows) {
    char buffer[80] = {};
    std::strcpy(buffer, row.typed);
    EXPECT_EQ(TakeTitleAccessCode(buffer), row.opens) << row.typed;
    // The buffer is emptied only on a match. The empty row is allowed for separately, because its
    // buffer starts empty though nothing opens.
    EXPECT_EQ(buffer[0] == '\0', row.opens || row.typed[0] == '\0') << "emptied when used";
  }
}

}  // namespace
