// The "その他" page: the pause box in full screen, the speed and delay labels, the filter boxes
// against what the device offers, the close step's skip-default rule and the reset.
#include "app/settings_dialog/other_settings_page.h"

#include <gtest/gtest.h>

#include <string>

#include "app/overlay/cursor_set.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "platform/win/message_box.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::win;

INT_PTR HostProc(Dialog*, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

bool Stored(const char* name) { return SettingExists(kMainSettingsKey, name); }
int StoredValue(const char* name) {
  // An unlikely start value, so that a read that finds nothing and leaves it alone cannot pass for
  // a stored 0 or 1.
  int value = -12345;
  ReadSettingDword(kMainSettingsKey, name, &value);
  return value;
}

// Opens the page on a host dialog with its settings in a temporary home, and gives every variable
// that the tests rely on a known value first. Closing the page runs the step that stores the
// changes.
class OtherSettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    // Windowed mode is the starting point because full screen takes the pause box out of the
    // user's hands.
    isWindowed = 1;
    CursorAutoMove = 1;
    CursorSpeed = 4;
    CursorImage = 2;
    BalloonEnable = 1;
    BalloonTime = 500;
    WindowDisguiseType = FullScreenDisguiseType = 2;
    TextureFilterMin = TextureFilterMag = 1;
    PauseInactive = 0;
    AdvEffectEnable = 1;
    EnableImageCache = 1;
    BtlSkipEnable = 0;
    BtlTextVisible = BtlReopen = BtlExclamation = 1;
    BtlSortMode = 2;
    SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDYES; });
  }
  void TearDown() override {
    // The host goes before the globals are put back, so that a page still open closes in the mode
    // its test chose.
    if (host) DestroyWindow(host);
    isWindowed = 1;
    SetMessageBoxHandler(nullptr);
    SetTextureFilterCapsSource(nullptr);
  }
  void OpenPage() {
    host = CreateDialogParamA(kSettingsDialogLayout, nullptr, &HostProc, 0);
    ASSERT_NE(host, nullptr);
    page = CreateDialogOnControl(kOtherSettingsPageLayout, GetDlgItem(host, 1270), &OtherPageProc, 0);
    ASSERT_NE(page, nullptr);
  }
  void ClosePage() {
    DestroyWindow(page);
    page = nullptr;
  }
  void Scroll(int id, int position) {
    DialogControl* bar = GetDlgItem(page, id);
    SendMessage(bar, TBM_SETPOS, 1, position);
    // The page is told by hand, since TBM_SETPOS alone sends no notification to the parent.
    SendMessage(page, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar));
  }
  void Click(int id) {
    CheckDlgButton(page, id, IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    // A bare control id leaves the high word at 0, which is BN_CLICKED, so this reads as a click
    // on the box just toggled.
    SendMessage(page, WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
  std::vector<std::string> Items(int id) {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // CB_GETLBTEXTLEN does not count the terminator that CB_GETLBTEXT writes, so the buffer gets
      // one character more and loses it again below.
      std::string text(static_cast<size_t>(SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, i, 0)) + 1, '\0');
      SendDlgItemMessageA(page, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      text.resize(text.size() - 1);
      items.push_back(text);
    }
    return items;
  }

  // Declared before the temporary folder, so it is constructed before SetUp changes the
  // environment and destroyed after the folder is.
  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
  Dialog* host = nullptr;
  Dialog* page = nullptr;
};

TEST_F(OtherSettingsPageTest, FullScreenShowsPauseCheckedAndDisabledAndDoesNotStoreIt) {
  isWindowed = 0;
  OpenPage();
  EXPECT_EQ(IsDlgButtonChecked(page, 1212), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1212)));
  ClosePage();
  EXPECT_FALSE(Stored("PauseInactive"));
  // The forced tick belongs to the display alone; the user's own choice, 0, has to outlive a visit
  // in full screen.
  EXPECT_EQ(PauseInactive, 0);
}

TEST_F(OtherSettingsPageTest, CursorBoxListsTheCursorSetsAndSelectsTheCurrentOne) {
  // The table is filled before the page opens because the list is built at the opening; index 2
  // matches the CursorImage set by SetUp.
  CursorTable().assign(3, CursorRecord{});
  CursorTable()[0].name = "標準";
  CursorTable()[1].name = "大きい";
  CursorTable()[2].name = "手";
  OpenPage();
  EXPECT_EQ(Items(1211), (std::vector<std::string>{"標準", "大きい", "手"}));
  EXPECT_EQ(SendDlgItemMessageA(page, 1211, CB_GETCURSEL, 0, 0), 2);
  SendDlgItemMessageA(page, 1211, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
  SendMessage(page, WM_COMMAND, MAKEWPARAM(1211, CBN_SELCHANGE), 0);
  EXPECT_EQ(CursorImage, 1);
  // The table is global and would carry these names into later tests.
  CursorTable().clear();
}

TEST_F(OtherSettingsPageTest, LabelsFollowTheTrackbarsAndTheirBoxes) {
  CursorSpeed = 1;
  OpenPage();
  // The bar runs against the value, and the two add up to 5: speed 1 is position 4, and position 2
  // further down gives speed 3.
  EXPECT_EQ(SendDlgItemMessageA(page, 1205, TBM_GETPOS, 0, 0), 4);
  EXPECT_EQ(GetDlgItemTextA(page, 1204), "速度(瞬時)");
  struct Case {
    int position;
    const char* text;
  };
  // Each position is worth half a second, so 3 shows 1.5 and 0 shows 0.0.
  for (const Case& c : {Case{3, "表示まで 1.5秒"}, Case{0, "表示まで 0.0秒"}, Case{1, "表示まで 0.5秒"}}) {
    Scroll(1208, c.position);
    EXPECT_EQ(GetDlgItemTextA(page, 1207), c.text);
  }
  // Balloons start enabled, so this click turns them off and greys both the delay bar and its
  // label.
  Click(1206);
  EXPECT_EQ(BalloonEnable, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1208)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1207)));
  Scroll(1205, 2);
  EXPECT_EQ(CursorSpeed, 3);
  EXPECT_EQ(GetDlgItemTextA(page, 1204), "速度(中速)");
}

TEST_F(OtherSettingsPageTest, FilterBoxesOfferWhatTheDeviceSupportsAndStoreAtOnce) {
  OpenPage();
  EXPECT_EQ(Items(1214), (std::vector<std::string>{"なし", "線形"}));
  ClosePage();
  // The list is built at the opening, so the new limits count from the next page on. A limit of 4
  // adds the x2 and x4 rows, and a row's index is the filter value: 0 none, 1 linear, 2 x2, 3 x4.
  SetTextureFilterCapsSource([] {
    TextureFilterCaps caps;
    caps.minification = {true, true, true, 4};
    caps.magnification = {true, true, false, 1};
    return caps;
  });
  // The variables still hold the 1 from SetUp, so selecting row 3 below shows that the stored
  // entry decides.
  WriteSettingDword(3, kMainSettingsKey, "TextureFilterMin");
  WriteSettingDword(4, kMainSettingsKey, "TextureFilterMag");
  OpenPage();
  EXPECT_EQ(Items(1214), (std::vector<std::string>{"なし", "線形", "異方性(x2)", "異方性(x4)"}));
  EXPECT_EQ(SendDlgItemMessageA(page, 1214, CB_GETCURSEL, 0, 0), 3);
  // A stored filter the device lacks leaves the box without a selection.
  EXPECT_EQ(SendDlgItemMessageA(page, 1215, CB_GETCURSEL, 0, 0), -1);
  SendDlgItemMessageA(page, 1214, CB_SETCURSEL, 0, 0);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(1214, CBN_SELCHANGE), 0);
  EXPECT_EQ(TextureFilterMin, 0);
  // The page is still open here: a filter is written on selection, unlike the settings that wait
  // for the close.
  EXPECT_EQ(StoredValue("TextureFilterMin"), 0);
}

TEST_F(OtherSettingsPageTest, CloseStoresOnlyChangedValues) {
  OpenPage();
  ClosePage();
  // BtlReopen and LimitDifferenceCG have no box on this layout and keep their values.
  for (const char* name : {"BalloonEnable", "CursorSpeed", "BtlSortMode", "BtlReopen", "PauseInactive", "CursorImage",
                           "LimitDifferenceCG"}) {
    EXPECT_FALSE(Stored(name)) << name;
  }
  // A close step that read a missing box as unticked would turn this 1 into 0.
  EXPECT_EQ(BtlReopen, 1);
  OpenPage();
  Click(1336);
  SendDlgItemMessageA(page, 1359, CB_SETCURSEL, 3, 0);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(1359, CBN_SELCHANGE), 0);
  SendDlgItemMessageA(page, 1209, CB_SETCURSEL, 3, 0);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(1209, CBN_SELCHANGE), 0);
  // In windowed mode the pause box is the user's to change, so unlike in full screen its value is
  // stored.
  Click(1212);
  ClosePage();
  EXPECT_EQ(StoredValue("BtlSkipEnable"), 1);
  EXPECT_EQ(StoredValue("BtlSortMode"), 3);
  EXPECT_EQ(StoredValue("WindowDisguiseType"), 3);
  EXPECT_EQ(StoredValue("PauseInactive"), 1);
  OpenPage();
  EXPECT_EQ(IsDlgButtonChecked(page, 1336), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(page, 1359, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessageA(page, 1209, CB_GETCURSEL, 0, 0), 3);
}

TEST_F(OtherSettingsPageTest, ResetThenCloseLeavesNoStoredValues) {
  // A filter entry is made beforehand to see what the reset does with one that already exists.
  WriteSettingDword(2, kMainSettingsKey, "TextureFilterMin");
  OpenPage();
  Scroll(1205, 4);
  Click(1336);
  Click(1212);
  ClosePage();
  ASSERT_TRUE(Stored("CursorSpeed"));
  OpenPage();
  // 1216 is the reset button; the label and the box must change at once, before the close deletes
  // the entries.
  SendMessage(page, WM_COMMAND, 1216, 0);
  EXPECT_EQ(GetDlgItemTextA(page, 1204), "速度(低速)");
  EXPECT_EQ(IsDlgButtonChecked(page, 1336), BST_UNCHECKED);
  ClosePage();
  for (const char* name : {"CursorSpeed", "BtlSkipEnable", "PauseInactive", "BalloonTime", "BtlSortMode"}) {
    EXPECT_FALSE(Stored(name)) << name;
  }
  // A stored filter takes the default, which the renderer uses from the next opening on.
  EXPECT_EQ(StoredValue("TextureFilterMin"), 1);
  // The reset writes over the filter entry that existed but creates none for the filter that had
  // no entry.
  EXPECT_FALSE(Stored("TextureFilterMag"));
}

}  // namespace
