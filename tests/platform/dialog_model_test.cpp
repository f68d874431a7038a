// The dialog model without a display: creation, the procedure call and its default handling,
// posted messages, timers, ending and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/dialog_object.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"

namespace {

using namespace platform::win;

// One call as a dialog procedure saw it. The pointer serves only for comparison, since a test may
// look at it after the dialog has been destroyed.
struct Received {
  Dialog* dialog;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Shared by the whole file because the recording procedure is a free function with no test object
// to write to. SetUp empties it, and a test clears it again after creating a dialog, since
// creation already records WM_INITDIALOG.
std::vector<Received> received;
// What the recording procedure answers to WM_COMMAND and WM_CLOSE (0 leaves them to the default).
INT_PTR command_answer = 1;
INT_PTR close_answer = 0;

// Records first and answers afterwards, so a message is listed whatever the answer is. A nonzero
// return means handled. For WM_NOTIFY the sender gets the 77 stored by SetDialogMsgResult, not the
// 1 returned here.
INT_PTR Recorder(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  received.push_back({dialog, message, wparam, lparam});
  if (message == WM_COMMAND) return command_answer;
  if (message == WM_CLOSE) return close_answer;
  if (message == WM_NOTIFY) {
    SetDialogMsgResult(dialog, 77);
    return 1;
  }
  // The 1 for WM_INITDIALOG asks the dialog to place the focus itself. The 0 for other messages
  // leaves them to the default handling.
  return message == WM_INITDIALOG ? 1 : 0;
}

// Reduces the record to message numbers in order of arrival, so that one comparison catches a
// missing, an extra and a misplaced message alike.
std::vector<UINT> Messages() {
  std::vector<UINT> messages;
  for (const Received& r : received) messages.push_back(r.message);
  return messages;
}

// Positions and sizes are in dialog units, not pixels. The label comes before the OK button but
// has no WS_TABSTOP, so a focus search has something to pass over. Id 2 is IDCANCEL, which the
// default close handling looks up, and id 20 is the control that hosts pages.
const DialogItemTemplate kItems[] = {
    {.id = 10, .kind = ControlKind::Static, .text = "ラベル", .x = 4, .y = 8, .cx = 40, .cy = 8},
    {.id = 1, .kind = ControlKind::DefPushButton, .text = "OK", .x = 8, .y = 16, .cx = 50, .cy = 14, .style = WS_TABSTOP},
    {.id = 2, .kind = ControlKind::PushButton, .text = "Cancel", .x = 60, .y = 16, .cx = 50, .cy = 14},
    {.id = 20, .kind = ControlKind::TabControl, .x = 10, .y = 40, .cx = 100, .cy = 60},
    {.id = 30, .kind = ControlKind::CheckBox, .text = "hidden", .x = 0, .y = 0, .cx = 10, .cy = 10,
     .style = WS_DISABLED, .hidden = true},
};
const DialogTemplate kLayout{.id = 500, .caption = "テスト", .font_points = 9, .cx = 200, .cy = 120, .items = kItems};

const DialogItemTemplate kPageItems[] = {
    {.id = 40, .kind = ControlKind::Edit, .x = 0, .y = 0, .cx = 40, .cy = 12},
};
// Id 40 on this page does not occur in the main layout, so a lookup shows which dialog owns the
// control. The offset of 2 by 12 units comes to 3 by 27 pixels at this font size.
const DialogTemplate kPage{.id = 501, .font_points = 9, .x = 2, .y = 12, .cx = 80, .cy = 40,
                           .style = WS_CHILD | WS_VISIBLE, .items = kPageItems};

// Replaces the clock with a counter, so that timers come due when a test adds to it and nothing
// has to sleep. Dialogs listed in made are destroyed at the end even when an assertion leaves the
// test early.
class DialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    command_answer = 1;
    close_answer = 0;
    SetTickSource(&Clock);
    // Each test starts again from 1000, so the time one test lets pass doesn't carry over into the
    // next.
    now = 1000;
  }
  void TearDown() override {
    // A test may already have destroyed some of these; a second DestroyWindow on a dead handle
    // only returns false.
    for (Dialog* dialog : made) DestroyWindow(dialog);
    SetTickSource(nullptr);
    SetModalDialogLoop(nullptr);
    // Empties the queue after the dialogs are gone, so that a message left over from this test is
    // dropped instead of turning up in the next one.
    DispatchDialogMessages();
  }

  Dialog* Make(const DialogTemplate& layout = kLayout, LPARAM param = 0) {
    Dialog* dialog = CreateDialogParamA(layout, nullptr, &Recorder, param);
    made.push_back(dialog);
    return dialog;
  }

  static uint32_t Clock() { return now; }
  // Static because the tick source is a plain function and can't reach the fixture object.
  static inline uint32_t now = 0;
  std::vector<Dialog*> made;
};

// Stays null when all is well. The procedure below sets it only if WM_INITDIALOG comes before
// control 1 exists or with a parameter other than 1234.
Dialog* init_without_controls = nullptr;

TEST_F(DialogModelTest, InitDialogArrivesWithTheParameterAfterTheControlsExist) {
  init_without_controls = nullptr;
  auto procedure = [](Dialog* dialog, UINT message, WPARAM, LPARAM lparam) -> INT_PTR {
    if (message == WM_INITDIALOG && (GetDlgItem(dialog, 1) == nullptr || lparam != 1234)) {
      init_without_controls = dialog;
    }
    return 0;
  };
  Dialog* dialog = CreateDialogParamA(kLayout, nullptr, procedure, 1234);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(init_without_controls, nullptr);
  EXPECT_EQ(GetWindowTextA(dialog), "テスト");
  EXPECT_EQ(GetDlgItemTextA(dialog, 10), "ラベル");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 30)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 30)));
  DestroyWindow(dialog);
}

TEST_F(DialogModelTest, TheFirstTabStopTakesTheFocusUnlessTheInitialisationNamesAnother) {
  Dialog* dialog = Make();
  EXPECT_EQ(dialog->focus_request, GetDlgItem(dialog, 1)) << "WM_INITDIALOG answered 1";

  auto chooses = [](Dialog* d, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // The procedure picks the control itself and then answers 0, which must leave its choice in
    // place instead of moving the focus to the OK button.
    if (message == WM_INITDIALOG) SetFocus(GetDlgItem(d, 2));
    return 0;
  };
  Dialog* chosen = CreateDialogParamA(kLayout, nullptr, chooses, 0);
  made.push_back(chosen);
  EXPECT_EQ(chosen->focus_request, GetDlgItem(chosen, 2));
  DestroyWindow(GetDlgItem(chosen, 2));
  EXPECT_EQ(chosen->focus_request, nullptr) << "a destroyed control is forgotten";

  // Answering 0 without calling SetFocus means that no control is asked to take the focus, not
  // even the first tab stop.
  auto declines = [](Dialog*, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
  Dialog* plain = CreateDialogParamA(kLayout, nullptr, declines, 0);
  made.push_back(plain);
  EXPECT_EQ(plain->focus_request, nullptr);
}

TEST_F(DialogModelTest, ControlRectanglesFollowTheFontsDialogUnits) {
  Dialog* dialog = Make();
  // 9 points at 96 dpi: 12-pixel text, base units 6 x 18.
  RECT rect;
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height. The button height of 14 units gives 31.5 pixels, which rounds up to 32 and puts the
  // bottom edge at 68.
  ASSERT_TRUE(GetControlRect(GetDlgItem(dialog, 1), &rect));
  EXPECT_EQ(rect.left, 12);   // 8 * 6 / 4
  EXPECT_EQ(rect.top, 36);    // 16 * 18 / 8
  EXPECT_EQ(rect.right, 87);  // 12 + 50 * 6 / 4
  EXPECT_EQ(rect.bottom, 68); // 36 + round(14 * 18 / 8)
  RECT client;
  ASSERT_TRUE(GetClientRect(dialog, &client));
  // The client area uses the same units: 200 * 6 / 4 = 300 and 120 * 18 / 8 = 270.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 270);
}

TEST_F(DialogModelTest, CloseWithoutAnAnswerBecomesTheCancelCommand) {
  Dialog* dialog = Make();
  received.clear();
  SendMessage(dialog, WM_CLOSE, 0, 0);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_COMMAND}));
  // The command looks just like a click on the button: id in the low word, notification code in
  // the high word and the control itself in lparam.
  EXPECT_EQ(received[1].wparam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  EXPECT_EQ(received[1].lparam, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));

  // A disabled cancel button refuses the close; an answered close is left alone.
  received.clear();
  EnableWindow(GetDlgItem(dialog, IDCANCEL), false);
  SendMessage(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE}));
  // Enabled again so that in the last part only the procedure's own answer can hold the command
  // back.
  EnableWindow(GetDlgItem(dialog, IDCANCEL), true);
  close_answer = 1;
  received.clear();
  SendMessage(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE}));
}

TEST_F(DialogModelTest, HandledMessagesReturnTheMessageResultNotTheProcedureValue) {
  Dialog* dialog = Make();
  // Left unfilled because the recorder stores the pointer value and never reads through it.
  NMHDR header;
  // The order of the two sends matters: the 77 stored here is the earlier result that must not
  // leak into the WM_COMMAND below.
  EXPECT_EQ(SendMessage(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 77);
  // A handled message whose procedure set nothing gives 0, not an earlier result.
  EXPECT_EQ(SendMessage(dialog, WM_COMMAND, 5, 0), 0);
}

TEST_F(DialogModelTest, PostedMessagesWaitForDispatchAndSkipDestroyedDialogs) {
  Dialog* kept = Make();
  Dialog* gone = Make();
  received.clear();
  EXPECT_TRUE(PostMessage(kept, WM_USER + 25, 3, 4));
  EXPECT_TRUE(PostMessage(gone, WM_USER + 25, 5, 6));
  EXPECT_TRUE(received.empty());
  DestroyWindow(gone);
  // Destroying a dialog sends WM_DESTROY to the recorder at once, so the list is emptied again
  // before the dispatch.
  received.clear();
  // The count covers delivered messages only; the one for the destroyed dialog is dropped and not
  // counted.
  EXPECT_EQ(DispatchDialogMessages(), 1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].dialog, kept);
  EXPECT_EQ(received[0].wparam, 3u);
  EXPECT_EQ(received[0].lparam, 4);
}

TEST_F(DialogModelTest, TimersFireOnceWhenDueHoweverLateAndStopWhenKilled) {
  Dialog* dialog = Make();
  EXPECT_EQ(SetTimer(dialog, 2, 100), 2u);
  received.clear();
  // The timer was set at 1000 and is due at 1100, so at 1099 it must still be silent.
  now += 99;
  DispatchDialogMessages();
  EXPECT_TRUE(received.empty());
  // At 2099 nearly ten intervals have gone by since the due time, yet a single WM_TIMER arrives:
  // missed ticks are not made up.
  now += 1000;
  DispatchDialogMessages();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_TIMER}));
  EXPECT_EQ(received[0].wparam, 2u);
  received.clear();
  // At 2199 a full interval has passed since the late tick, so exactly one more is due.
  now += 100;
  DispatchDialogMessages();
  EXPECT_EQ(received.size(), 1u);
  EXPECT_TRUE(KillTimer(dialog, 2));
  EXPECT_FALSE(KillTimer(dialog, 2));
  received.clear();
  now += 1000;
  DispatchDialogMessages();
  EXPECT_TRUE(received.empty());
}

TEST_F(DialogModelTest, ATimerKilledByAnEarlierTimerOfTheSameTurnDoesNotFire) {
  // Serves as a flag: only a WM_TIMER for timer 2 sets it to null, so finding the dialog still
  // there at the end proves that timer 2 stayed silent.
  static Dialog* target = nullptr;
  auto killer = [](Dialog* dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    if (message == WM_TIMER && wparam == 1) KillTimer(dialog, 2);
    if (message == WM_TIMER && wparam == 2) target = nullptr;
    return 0;
  };
  Dialog* dialog = CreateDialogParamA(kLayout, nullptr, killer, 0);
  made.push_back(dialog);
  target = dialog;
  SetTimer(dialog, 1, 50);
  SetTimer(dialog, 2, 50);
  // Both timers are due at 1050 and the clock now says 1060, so one dispatch finds both ready.
  // Timer 1 runs first and kills timer 2, which therefore has to be checked again just before it
  // fires.
  now += 60;
  EXPECT_EQ(DispatchDialogMessages(), 1);
  EXPECT_EQ(target, dialog);
}

TEST_F(DialogModelTest, DestroyingSendsDestroyToTheDialogThenItsPagesAndInvalidatesHandles) {
  Dialog* dialog = Make();
  Dialog* page = CreateDialogOnControl(kPage, GetDlgItem(dialog, 20), &Recorder, 9);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetParentDialog(page), dialog);
  // Fetched while the page is alive, because a lookup on a dead dialog gives null and would leave
  // no stale control handle to try below.
  DialogControl* edit = GetDlgItem(page, 40);
  received.clear();
  EXPECT_TRUE(DestroyWindow(dialog));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].dialog, dialog);
  EXPECT_EQ(received[1].dialog, page);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(page));
  EXPECT_FALSE(IsWindow(edit));
  // Calls on dead handles fail quietly.
  EXPECT_EQ(GetDlgItem(dialog, 1), nullptr);
  EXPECT_FALSE(SetWindowTextA(edit, "x"));
  EXPECT_EQ(SendMessage(dialog, WM_COMMAND, 1, 0), 0);
  EXPECT_FALSE(DestroyWindow(dialog));
}

TEST_F(DialogModelTest, APageSitsAtItsTabControlsCornerAndBelongsToTheTabsDialog) {
  Dialog* dialog = Make();
  DialogControl* tab = GetDlgItem(dialog, 20);
  Dialog* page = CreateDialogOnControl(kPage, tab, &Recorder, 0);
  RECT tab_rect;
  RECT page_rect;
  ASSERT_TRUE(GetControlRect(tab, &tab_rect));
  ASSERT_TRUE(GetWindowRect(page, &page_rect));
  RECT dialog_rect;
  GetWindowRect(dialog, &dialog_rect);
  // The window rectangles are subtracted because the tab's rectangle is relative to the dialog.
  // The tab lies at 15, 90 pixels, so the page ends up at 18, 117 from the dialog's corner.
  EXPECT_EQ(page_rect.left - dialog_rect.left, tab_rect.left + 3);   // 2 units
  EXPECT_EQ(page_rect.top - dialog_rect.top, tab_rect.top + 27);     // 12 units
  EXPECT_TRUE(IsWindowVisible(page));
  EXPECT_EQ(GetDialogHost(page), tab);
  // The page's controls are its own, not the dialog's.
  EXPECT_EQ(GetDlgItem(dialog, 40), nullptr);
  EXPECT_NE(GetDlgItem(page, 40), nullptr);
}

TEST_F(DialogModelTest, AProcedureMayDestroyItsOwnDialogWhileHandlingAMessage) {
  auto self_destroying = [](Dialog* dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND) {
      DestroyWindow(dialog);
      SetDialogMsgResult(dialog, 5);  // on a dead handle: ignored
      // Claiming the message as handled makes SendMessage go on to the message result of a dialog
      // that no longer exists, which it must survive.
      return 1;
    }
    return 0;
  };
  Dialog* dialog = CreateDialogParamA(kLayout, nullptr, self_destroying, 0);
  SendMessage(dialog, WM_COMMAND, 1, 0);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(DialogModelTest, ModalDialogsNeedALoopAndReturnTheEndDialogValue) {
  // With no loop installed nothing could ever end the dialog, so the call fails with -1 instead of
  // waiting.
  EXPECT_EQ(DialogBoxParamA(kLayout, nullptr, &Recorder, 0), -1);

  SetModalDialogLoop([](Dialog* dialog) -> INT_PTR {
    EXPECT_TRUE(IsWindowVisible(dialog));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(7, 0), 0);
    // Ending only hides the dialog and stores the value. The handle stays valid, so the loop can
    // still ask for the result; destruction follows once the loop has returned.
    EndDialog(dialog, 42);
    INT_PTR result = 0;
    EXPECT_TRUE(IsDialogEnded(dialog, &result));
    EXPECT_FALSE(IsWindowVisible(dialog));
    return result;
  });
  received.clear();
  EXPECT_EQ(DialogBoxParamA(kLayout, nullptr, &Recorder, 0), 42);
  // The dialog is gone afterwards: WM_DESTROY was its last message.
  EXPECT_EQ(received.back().message, WM_DESTROY);

  // A dialog that ends while it initialises needs no loop.
  SetModalDialogLoop(nullptr);
  auto ends_at_once = [](Dialog* dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(dialog, 9);
    return 0;
  };
  // As no loop is installed, the 9 can only come from the EndDialog call made during
  // WM_INITDIALOG.
  EXPECT_EQ(DialogBoxParamA(kLayout, nullptr, ends_at_once, 0), 9);
  EXPECT_EQ(DialogBoxParamA(kLayout, nullptr, nullptr, 0), -1);
}

TEST_F(DialogModelTest, ControlsAddedAtRunTimeBelongToTheirDialog) {
  Dialog* dialog = Make();
  DialogControl* ok = GetDlgItem(dialog, 1);
  // These are pixels, unlike the positions in a template, so the control must report the very same
  // rectangle.
  RECT rect{100, 10, 148, 30};
  DialogControl* added = CreateControl(dialog, 1100, ControlKind::PushButton, "100 %", rect, WS_VISIBLE | WS_TABSTOP, ok);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(GetDlgItem(dialog, 1100), added);
  EXPECT_EQ(GetDlgItemTextA(dialog, 1100), "100 %");
  EXPECT_TRUE(IsWindowVisible(added));
  RECT placed;
  GetControlRect(added, &placed);
  EXPECT_EQ(placed, rect);
  EXPECT_EQ(CreateControl(nullptr, 1, ControlKind::Static, "", rect, 0, nullptr), nullptr);
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(added));
}

TEST_F(DialogModelTest, RemovingAControlForgetsIt) {
  Dialog* dialog = Make();
  DialogControl* label = GetDlgItem(dialog, 10);
  EXPECT_TRUE(DestroyWindow(label));
  EXPECT_FALSE(IsWindow(label));
  // Only the label's id stops resolving; its neighbours stay reachable, as the next line checks.
  EXPECT_EQ(GetDlgItem(dialog, 10), nullptr);
  EXPECT_NE(GetDlgItem(dialog, 1), nullptr);
}

}  // namespace
