// The voice page: group and row switches and what they store under "voice", the volume
// buttons and their popup, the reset, and "VoiceSkip" on close.
#include "app/settings_dialog/voice_settings_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_box.h"
#include "script/voice/speaker_voice_state.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::win;

// Control ids. Each row checkbox pairs with a volume button and a stored name: kMens with 1100 and
// "MENS", kHeroine with 1101 and "TALVEN", kLadies with 1102 and "LADIES".
constexpr int kMale = 1307;
constexpr int kFemale = 1308;
constexpr int kMens = 1191;
constexpr int kHeroine = 1036;
constexpr int kLadies = 1192;

// What the popup does while it is "shown": the test's hands on it.
std::function<void(Dialog*)> popup_actions;
std::string popup_caption;

// Takes the place of the modal loop: runs the actions at once on the popup and returns its result,
// or -1 if they did not end it. A click on a volume button thus returns only after the popup is
// done.
INT_PTR ScriptedModalLoop(Dialog* dialog) {
  popup_caption = GetWindowTextA(dialog);
  if (popup_actions) popup_actions(dialog);
  INT_PTR result = -1;
  return IsDialogEnded(dialog, &result) ? result : -1;
}

class VoicePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    VoiceSkip = 0;
    VoiceMale = VoiceFemale = 1;
    ResetSpeakerVoiceStatesForTest();
    previous_loop = SetModalDialogLoop(&ScriptedModalLoop);
  }
  void TearDown() override {
    // A test may have destroyed the page already, leaving the pointer set, so IsWindow decides.
    // The page goes before the loop and the box handler are put back.
    if (page && IsWindow(page)) DestroyWindow(page);
    SetModalDialogLoop(previous_loop);
    SetMessageBoxHandler(nullptr);
    // The actions can capture locals of the test by reference and must not outlive it.
    popup_actions = nullptr;
  }

  Dialog* Open() {
    page = CreateDialogParamA(kVoicePageLayout, nullptr, &VoicePageProc, 0);
    return page;
  }
  DialogControl* Item(int id) { return GetDlgItem(page, id); }
  // -1 means that no such value is stored, which differs from a stored 0.
  static int Stored(const char* name) {
    int value = -1;
    return ReadSettingDword(kVoiceSettingsKey, name, &value) ? value : -1;
  }

  test_support::TempFolder home;
  Dialog* page = nullptr;
  ModalDialogLoop previous_loop = nullptr;
};

TEST_F(VoicePageTest, VolumeButtonsShowEachRowsStoredVolume) {
  WriteSettingDword(40, kVoiceSettingsKey, "TALVEN");
  // The flag shares the value with the volume: the button still reads 55 % while the row is off.
  WriteSettingDword(55 | kVoiceRowOff, kVoiceSettingsKey, "MENS");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetDlgItemTextA(page, 1101), "40 %");
  EXPECT_EQ(GetDlgItemTextA(page, 1100), "55 %");
  // "LADIES" was not written, so its row falls back to 100.
  EXPECT_EQ(GetDlgItemTextA(page, 1102), "100 %");
  EXPECT_EQ(IsDlgButtonChecked(page, kMens), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(Item(1100)));
  EXPECT_TRUE(IsWindowEnabled(Item(1101)));
  // The button sits at the right end of its narrowed checkbox.
  RECT box{}, button{};
  GetControlRect(Item(kHeroine), &box);
  GetControlRect(Item(1101), &button);
  EXPECT_LT(box.right, button.left);
  EXPECT_EQ(box.top, button.top);
}

TEST_F(VoicePageTest, FemaleSwitchOffDisablesItsRowsAndRewritesOnlyStoredRows) {
  WriteSettingDword(60, kVoiceSettingsKey, "TALVEN");
  ReadVoiceSettings();  // as the start-up does
  ReadSpeakerVoiceStates();
  ASSERT_NE(Open(), nullptr);
  ClickButton(Item(kFemale));
  for (int id : {kHeroine, kLadies, 1101, 1102}) EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
  EXPECT_TRUE(IsWindowEnabled(Item(kMens)));
  // Only the group bit is added, so the 60 survives and returns when the switch goes on again. The
  // row without a stored value stays without one.
  EXPECT_EQ(Stored("TALVEN"), 60 | kVoiceGroupOff);
  EXPECT_EQ(Stored("LADIES"), -1);
  EXPECT_EQ(Stored("female"), 0);
  EXPECT_EQ(Stored("male"), -1);  // an "on" switch is written only once it exists

  ClickButton(Item(kFemale));
  EXPECT_TRUE(IsWindowEnabled(Item(1101)));
  EXPECT_EQ(Stored("TALVEN"), 60);
  EXPECT_EQ(Stored("female"), 1);
}

TEST_F(VoicePageTest, UncheckingARowStoresItWithTheRowOffBit) {
  ASSERT_NE(Open(), nullptr);
  ClickButton(Item(kLadies));
  // The row had no stored value, so the default 100 is written together with the bit; checking it
  // again leaves a plain 100 rather than deleting it.
  EXPECT_EQ(Stored("LADIES"), 100 | kVoiceRowOff);
  EXPECT_FALSE(IsWindowEnabled(Item(1102)));
  ClickButton(Item(kLadies));
  EXPECT_EQ(Stored("LADIES"), 100);
  EXPECT_TRUE(IsWindowEnabled(Item(1102)));
}

TEST_F(VoicePageTest, PopupOkStoresTheChosenVolumeAndCancelStoresNothing) {
  ASSERT_NE(Open(), nullptr);
  std::string field_after_typing;
  int trackbar_after_typing = -1;
  popup_actions = [&](Dialog* popup) {
    // 150 is above the limit: the field is corrected to 100 and the trackbar follows. Both are
    // read here, while the popup is still open.
    EditText(GetDlgItem(popup, 1245), L"150");
    field_after_typing = GetDlgItemTextA(popup, 1245);
    trackbar_after_typing = static_cast<int>(SendMessage(GetDlgItem(popup, 1244), TBM_GETPOS, 0, 0));
    MoveTrackbar(GetDlgItem(popup, 1244), 70, TB_THUMBTRACK);
    MoveTrackbar(GetDlgItem(popup, 1244), 70, TB_THUMBPOSITION);
    ClickButton(GetDlgItem(popup, IDOK));
  };
  ClickButton(Item(1101));
  EXPECT_EQ(field_after_typing, "100");
  EXPECT_EQ(trackbar_after_typing, 100);
  EXPECT_EQ(popup_caption, GetDlgItemTextA(page, kHeroine));
  EXPECT_EQ(Stored("TALVEN"), 70);
  EXPECT_EQ(GetDlgItemTextA(page, 1101), "70 %");

  // After this cancel the 70 from the first round must remain, in the store and on the button.
  popup_actions = [](Dialog* popup) {
    EditText(GetDlgItem(popup, 1245), L"20");
    SendMessage(popup, WM_COMMAND, IDCANCEL, 0);
  };
  ClickButton(Item(1101));
  EXPECT_EQ(Stored("TALVEN"), 70);
  EXPECT_EQ(GetDlgItemTextA(page, 1101), "70 %");
}

TEST_F(VoicePageTest, ResetTurnsEverythingOnAndDeletesTheSwitches) {
  WriteSettingDword(40 | kVoiceRowOff, kVoiceSettingsKey, "TALVEN");
  WriteSettingDword(0, kVoiceSettingsKey, "female");
  WriteSettingDword(1, kMainSettingsKey, "VoiceSkip");
  VoiceSkip = 1;
  SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDYES; });
  ASSERT_NE(Open(), nullptr);
  // SetUp left VoiceFemale at 1, so the unchecked box comes from the stored 0, read as the page
  // opens.
  EXPECT_EQ(IsDlgButtonChecked(page, kFemale), BST_UNCHECKED);
  ClickButton(Item(1310));
  EXPECT_EQ(VoiceSkip, 0);
  EXPECT_EQ(Stored("female"), -1);
  // A stored row is rewritten to full volume without its off bit, 40 becoming 100; an absent row
  // stays absent.
  EXPECT_EQ(Stored("TALVEN"), 100);
  EXPECT_EQ(Stored("LADIES"), -1);
  EXPECT_EQ(IsDlgButtonChecked(page, kFemale), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, kHeroine), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(Item(1101)));
  // After the reset VoiceSkip is back at its default 0, so once the page has closed no entry is
  // left, though 1 was stored before.
  DestroyWindow(page);
  int skip = -1;
  EXPECT_FALSE(ReadSettingDword(kMainSettingsKey, "VoiceSkip", &skip));
}

TEST_F(VoicePageTest, CloseStoresVoiceSkipOnlyWhenItDiffersFromDefault) {
  ASSERT_NE(Open(), nullptr);
  DestroyWindow(page);
  int skip = -1;
  EXPECT_FALSE(ReadSettingDword(kMainSettingsKey, "VoiceSkip", &skip));
  ASSERT_NE(Open(), nullptr);
  // This box takes VoiceSkip from 0 to 1, and closing the page then has a value other than the
  // default to write.
  ClickButton(Item(1309));
  DestroyWindow(page);
  EXPECT_TRUE(ReadSettingDword(kMainSettingsKey, "VoiceSkip", &skip));
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(VoiceSkip, 1);
}

}  // namespace
