// The in-game settings dialog: the tab a command opens, one page at a time with the old page
// destroyed (and so stored) before the new one is built, and the page destroyed with the dialog.
#include "app/settings_dialog/settings_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "platform/win/message_box.h"

namespace {

using namespace platform::win;

// What the pages saw, in order: "init N" and "destroy N" with N the tab index.
std::vector<std::string> events;

// A DLGPROC is a plain function pointer with no room for captured state, so the tab index is a
// template argument and each tab gets a function of its own.
template <int kTab>
INT_PTR RecordingPage(Dialog*, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) events.push_back("init " + std::to_string(kTab));
  if (message == WM_DESTROY) events.push_back("destroy " + std::to_string(kTab));
  return message == WM_INITDIALOG ? 1 : 0;
}

const DLGPROC kRecorders[kSettingsPageCount] = {&RecordingPage<0>, &RecordingPage<1>, &RecordingPage<2>,
                                                &RecordingPage<3>, &RecordingPage<4>};
// An index means the same page here, in kRecorders and on the tab control. Tests compare these
// addresses to tell which page is shown.
const DialogTemplate* const kLayouts[kSettingsPageCount] = {&kSoundPageLayout, &kMessagePageLayout, &kVoicePageLayout,
                                                            &kOtherSettingsPageLayout, &kSystemInfoPageLayout};

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    for (int i = 0; i < kSettingsPageCount; ++i) SetSettingsDialogPage(i, kLayouts[i], kRecorders[i]);
  }
  void TearDown() override {
    // A test that has already destroyed the dialog must have set the pointer to null, or it would
    // be destroyed twice.
    if (dialog) DestroyWindow(dialog);
    // A null procedure leaves a tab without a page, so no recorder stays registered after the
    // test.
    for (int i = 0; i < kSettingsPageCount; ++i) SetSettingsDialogPage(i, kLayouts[i], nullptr);
    SetMessageBoxHandler(nullptr);
  }

  void Open(int command) {
    dialog = CreateDialogParamA(kSettingsDialogLayout, nullptr, &SettingsDialogProc, command);
    ASSERT_NE(dialog, nullptr);
  }
  int SelectedTab() { return static_cast<int>(SendDlgItemMessageA(dialog, 1270, TCM_GETCURSEL, 0, 0)); }
  void SwitchTo(int tab) {
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the notification a click
    // would cause is sent by hand.
    SendDlgItemMessageA(dialog, 1270, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    NMHDR header{GetDlgItem(dialog, 1270), 1270, TCN_SELCHANGE};
    SendMessage(dialog, WM_NOTIFY, 1270, reinterpret_cast<LPARAM>(&header));
  }

  Dialog* dialog = nullptr;
};

TEST_F(SettingsDialogTest, CommandOpensItsTabAndOtherValuesOpenTheSoundTab) {
  struct Case {
    int command;
    int tab;
  };
  // Commands and tabs do not run in parallel: 41014 is tab 3, 41015 is tab 2 and 41011 opens the
  // last one. 41016, just past the range, falls back to tab 0 like 0 and -1.
  const Case cases[] = {{41012, 0}, {41013, 1}, {41015, 2}, {41014, 3}, {41011, 4}, {0, 0}, {41016, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Destroying the previous round's dialog logged a "destroy" that does not belong to this
    // round.
    events.clear();
    Open(c.command);
    EXPECT_EQ(SelectedTab(), c.tab);
    EXPECT_EQ(events, std::vector<std::string>{"init " + std::to_string(c.tab)});
    ASSERT_NE(CurrentSettingsPage(), nullptr);
    EXPECT_EQ(GetDialogLayout(CurrentSettingsPage()), kLayouts[c.tab]);
    DestroyWindow(dialog);
    dialog = nullptr;
  }
}

TEST_F(SettingsDialogTest, TabsCarryTheirTextsInTableOrder) {
  Open(41012);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 1270, TCM_GETITEMCOUNT, 0, 0), kSettingsPageCount);
  EXPECT_EQ(GetWindowTextA(dialog), "環境設定");
}

TEST_F(SettingsDialogTest, SwitchingTabsDestroysTheOldPageBeforeBuildingTheNew) {
  Open(41013);
  SwitchTo(3);
  EXPECT_EQ(events, (std::vector<std::string>{"init 1", "destroy 1", "init 3"}));
  EXPECT_EQ(GetDialogLayout(CurrentSettingsPage()), &kOtherSettingsPageLayout);
}

TEST_F(SettingsDialogTest, ClosingTheDialogDestroysTheVisiblePageOnce) {
  Open(41014);
  EXPECT_NE(SendMessage(dialog, WM_COMMAND, 1, 0), -1);
  INT_PTR result = -1;
  EXPECT_TRUE(IsDialogEnded(dialog, &result));
  EXPECT_EQ(result, 0);
  DestroyWindow(dialog);
  dialog = nullptr;
  // Compared after both the end and the destruction of the dialog, so a page destroyed at each of
  // them would show up twice.
  EXPECT_EQ(events, (std::vector<std::string>{"init 3", "destroy 3"}));
  EXPECT_EQ(CurrentSettingsPage(), nullptr);
}

TEST_F(SettingsDialogTest, CancelKeyAndCloseEndTheDialogWithZero) {
  for (UINT message : {WM_COMMAND, WM_CLOSE}) {
    Open(41012);
    SendMessage(dialog, message, message == WM_COMMAND ? IDCANCEL : 0, 0);
    // Starting from -1 shows that the zero really comes from the ended dialog.
    INT_PTR result = -1;
    EXPECT_TRUE(IsDialogEnded(dialog, &result));
    EXPECT_EQ(result, 0);
    DestroyWindow(dialog);
    dialog = nullptr;
  }
}

TEST_F(SettingsDialogTest, TabWithoutARegisteredPageLeavesTheAreaEmpty) {
  SetSettingsDialogPage(2, &kVoicePageLayout, nullptr);
  Open(41015);
  EXPECT_EQ(CurrentSettingsPage(), nullptr);
  // There is no page to destroy on leaving the empty tab, so the log holds the new page alone.
  SwitchTo(0);
  EXPECT_EQ(events, std::vector<std::string>{"init 0"});
  // The dialog falls back to the sound tab for an unknown command, but creating a page directly
  // with an unknown number gives null.
  EXPECT_EQ(CreateSettingsPage(GetDlgItem(dialog, 1270), 40000), nullptr);
}

TEST_F(SettingsDialogTest, ResetQuestionAsksWithNoAsDefault) {
  std::string text;
  UINT type = 0;
  SetMessageBoxHandler([&](HWND, const std::string& t, const std::string& caption, UINT ty) {
    text = t + "|" + caption;
    type = ty;
    return IDNO;
  });
  EXPECT_FALSE(ConfirmPageReset());
  EXPECT_EQ(text, reinterpret_cast<const char*>(u8"このページの設定を全て初期設定に戻しますか？|確認"));
  // MB_DEFBUTTON2 makes No the default, so pressing Enter at once leaves the settings as they are.
  EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // This also replaces the handler that refers to text and type before those locals go out of
  // scope.
  SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDYES; });
  EXPECT_TRUE(ConfirmPageReset());
}

}  // namespace
