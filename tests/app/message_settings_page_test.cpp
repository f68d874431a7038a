// The message page: the text-speed sample, the automatic-speed row of a stored unit, what the
// close step stores (and does not create), the reset, and the vertical position dialog's field.
#include "app/settings_dialog/message_settings_page.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <utility>

#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "device/text/gdiplus_layer.h"
#include "device/text/message_font.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "tests/support/fresh_rasteriser.h"
#include "tests/support/temp_folder.h"
#include "vlib/registry_settings.h"

namespace {

using namespace platform::win;

// Fake time in milliseconds, moved by the tests alone. It is not set back between tests, so only
// differences from the moment a page opens mean anything.
uint32_t now = 0;
uint32_t Clock() { return now; }

// Accepts the initialisation and handles nothing else; the host dialog is there to supply the
// control on which the page is placed.
INT_PTR HostProc(Dialog*, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

// Asks whether an entry exists, whatever its value, because a setting at its default is expected
// to have no entry at all.
bool Stored(const char* name) { return SettingExists(kMainSettingsKey, name); }

// Opens the message page on a host dialog, with the settings folder inside a temporary home and
// the setting variables at fixed starting values. Tests drive the page by messages, then look at
// its controls, the variables and the stored entries.
class MessageSettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The redirection has to come before a page opens or closes, or the entries would go to the
    // user's own settings.
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    SetTickSource(&Clock);
    InitDefaultMessageFont();  // as the start-up does
    TextSpeed = 8;
    MsgAutoUnit = 60;
    MsgAutoInterval = 1000;
    MsgUseRuby = 1;
    MsgSkipUnseen = MsgSkipLowCancel = MsgAutoNoVoiceToSkip = MsgAlreadyColor = MsgBtnAutoHide = 0;
    WndColorHSV = kDefaultWndColorHSV;
    // The top byte is the opacity, 0x99 = 153, and the lower three are white; the tests change the
    // opacity and leave the colour.
    WndColor = 0x99FFFFFF;
    MessageFontStored = false;
    // Answers Yes to every message box, so that a question such as one before the reset cannot
    // hold up a test.
    SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDYES; });
  }
  void TearDown() override {
    // The window goes first, while the fake clock and the box handler are still in place, because
    // destroying a page runs its close step.
    if (host) DestroyWindow(host);
    SetTickSource(nullptr);
    SetMessageBoxHandler(nullptr);
  }
  void OpenPage() {
    host = CreateDialogParamA(kSettingsDialogLayout, nullptr, &HostProc, 0);
    ASSERT_NE(host, nullptr);
    page = CreateDialogOnControl(kMessagePageLayout, GetDlgItem(host, 1270), &MessagePageProc, 0);
    ASSERT_NE(page, nullptr);
  }
  // Destroying the page is what stores the settings; the tests have no separate save command. The
  // pointer is cleared because the page is gone.
  void ClosePage() {
    DestroyWindow(page);
    page = nullptr;
  }
  // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that a user's drag
  // would cause is sent by hand. The high word of its WPARAM stays 0, so the page has to read the
  // position from the bar passed in LPARAM.
  void Scroll(int id, int position) {
    DialogControl* bar = GetDlgItem(page, id);
    SendMessage(bar, TBM_SETPOS, 1, position);
    SendMessage(page, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar));
  }
  std::string Sample() { return GetDlgItemTextA(page, 1255); }

  test_support::TempFolder home;
  Dialog* host = nullptr;
  Dialog* page = nullptr;
};

TEST(AutoSpeedIndexTest, FirstRowWithUnitNotAboveTheStoredOne) {
  // The rows have falling units, beginning 100, 80, 60. 80 skips row 0 and stops at row 1; 35
  // gives row 3, as 50 does, and 10 gives row 4. 5 and -1 are below every row and fall back to row
  // 2, the row of the default unit 60.
  const int cases[][2] = {{100, 0}, {200, 0}, {80, 1}, {60, 2}, {50, 3}, {35, 3}, {10, 4}, {5, 2}, {-1, 2}};
  for (const auto& c : cases) EXPECT_EQ(AutoSpeedIndex(c[0]), c[1]) << c[0];
}

TEST_F(MessageSettingsPageTest, FastestTextSpeedShowsTheWholeSampleAtOnce) {
  TextSpeed = 12;
  OpenPage();
  EXPECT_EQ(Sample(), "メッセージ表示のサンプルです。");
}

TEST_F(MessageSettingsPageTest, SampleGrowsOneCharacterPerDelayAndRestartsAfterHalfASecond) {
  TextSpeed = 0;  // 0.115 s a character
  OpenPage();
  EXPECT_EQ(Sample(), "");
  // Ten milliseconds are less than one delay of 115, so no character is due yet. The timer message
  // is sent directly and the test never waits.
  now += 10;
  SendMessage(page, WM_TIMER, 3, 0);
  EXPECT_EQ(Sample(), "");
  // 240 ms have now passed since the opening: 240 / 115 is 2 whole delays, hence two characters.
  now += 230;
  SendMessage(page, WM_TIMER, 3, 0);
  EXPECT_EQ(Sample(), "メッ");
  now += 5000;
  SendMessage(page, WM_TIMER, 3, 0);
  // 15 characters took 1.725 s; the rest of the 5.24 s ran through several half-second pauses.
  now += 100;
  SendMessage(page, WM_TIMER, 3, 0);
  // The limit is in bytes: at three UTF-8 bytes a character, 30 bytes are ten characters, so the
  // full sample of 15 would fail and a restarted one passes.
  EXPECT_LE(Sample().size(), 30u);
}

TEST_F(MessageSettingsPageTest, StoredUnitShowsItsRowAndLabel) {
  MsgAutoUnit = 50;
  OpenPage();
  EXPECT_EQ(SendDlgItemMessageA(page, 1260, TBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(GetDlgItemTextA(page, 1259), "速度(高速)");
  // Row 0 sets two variables, the unit and the interval, and does so at once, without waiting for
  // the page to close.
  Scroll(1260, 0);
  EXPECT_EQ(MsgAutoUnit, 100);
  EXPECT_EQ(MsgAutoInterval, 2000);
  EXPECT_EQ(GetDlgItemTextA(page, 1259), "速度(鈍速)");
}

TEST_F(MessageSettingsPageTest, CloseStoresChangesOnlyAndTheNextPageShowsThem) {
  OpenPage();
  ClosePage();
  // The first round touches no control, so the close step must find every value at its default and
  // create no entry.
  for (const char* name : {"TextSpeed", "MsgUseRuby", "MsgAutoUnit", "WndColor", "WndColorHSV"}) {
    EXPECT_FALSE(Stored(name)) << name;
  }
  OpenPage();
  Scroll(1253, 3);
  SetDlgItemTextA(page, 1251, "300");  // clamped to 255
  // The edit notification is sent by hand after the text is set, so that the page takes over the
  // typed opacity.
  SendMessage(page, WM_COMMAND, MAKEWPARAM(1251, EN_CHANGE), 0);
  // No WM_COMMAND follows this change, so the close step has to read the box itself to store the 0
  // expected below.
  CheckDlgButton(page, 1262, BST_UNCHECKED);
  ClosePage();
  int value = 0;
  ASSERT_TRUE(ReadSettingDword(kMainSettingsKey, "TextSpeed", &value));
  EXPECT_EQ(value, 3);
  ASSERT_TRUE(ReadSettingDword(kMainSettingsKey, "MsgUseRuby", &value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(WndColorHSV.alpha, 255);
  // Opacity 255 fills the top byte and the white stays, so 0x99FFFFFF becomes 0xFFFFFFFF.
  EXPECT_EQ(WndColor, 0xFFFFFFFFu);
  EXPECT_TRUE(Stored("WndColorHSV"));
  OpenPage();
  EXPECT_EQ(SendDlgItemMessageA(page, 1253, TBM_GETPOS, 0, 0), 3);
  // Trackbar 1325 and edit field 1251 show the same opacity, so the clamped 255 has to appear here
  // as well.
  EXPECT_EQ(SendDlgItemMessageA(page, 1325, TBM_GETPOS, 0, 0), 255);
  EXPECT_EQ(IsDlgButtonChecked(page, 1262), BST_UNCHECKED);
}

TEST_F(MessageSettingsPageTest, ResetThenCloseLeavesNothingStored) {
  OpenPage();
  // Entries must exist before the reset, or the test could not tell deleting them from never
  // having written them.
  Scroll(1253, 2);
  Scroll(1325, 10);
  ClosePage();
  ASSERT_TRUE(Stored("TextSpeed"));
  OpenPage();
  // 1265 is the reset button. It puts the defaults into the controls, and the close that follows
  // removes the entries stored by the first round.
  SendMessage(page, WM_COMMAND, 1265, 0);
  EXPECT_EQ(SendDlgItemMessageA(page, 1253, TBM_GETPOS, 0, 0), 8);
  EXPECT_EQ(GetDlgItemTextA(page, 1259), "速度(普通)");
  ClosePage();
  for (const char* name : {"TextSpeed", "MsgUseRuby", "MsgAutoUnit", "WndColor", "WndColorHSV", "MessageFont"}) {
    EXPECT_FALSE(Stored(name)) << name;
  }
  EXPECT_EQ(WndColor, 0x99FFFFFFu);
}

TEST_F(MessageSettingsPageTest, FontFacesAreJapaneseUprightAndFitTheRecord) {
  const auto faces = ListJapaneseFontFaces();
  if (faces.empty()) GTEST_SKIP() << "no Japanese face installed";
  for (const MessageFontFamily& family : faces) {
    // The face field of the stored record has 32 bytes including the terminator, which leaves 31
    // for the name.
    EXPECT_LT(family.face.size(), 32u);
    EXPECT_FALSE(family.styles.empty()) << family.face;
    for (const MessageFontStyle& style : family.styles) {
      EXPECT_EQ(style.name.find("Italic"), std::string::npos);
      EXPECT_EQ(style.name.find("Oblique"), std::string::npos);
    }
  }
}

TEST_F(MessageSettingsPageTest, ChosenFontIsStoredUnlessItIsTheDefault) {
  OpenPage();
  StoreMessageFontChoice("IPAGothic", 700);
  // The record has the layout of a LOGFONTA: the weight at offset 16, the face name at 28, and 28
  // + 32 = 60 bytes in all.
  uint8_t record[60] = {};
  uint32_t size = 0;
  ASSERT_TRUE(ReadSettingBinary(kMainSettingsKey, "MessageFont", record, sizeof record, &size));
  EXPECT_EQ(size, 60u);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 28), "IPAGothic");
  // The weight is little-endian; its two low bytes are enough for 700, which is 0x02BC.
  EXPECT_EQ(record[16] | record[17] << 8, 700);
  EXPECT_EQ(MessageFontFace(), "IPAGothic");
  // The default face at a heavier weight is still a choice; at normal weight it is the default.
  StoreMessageFontChoice(DefaultMessageFontFace(), 700);
  EXPECT_TRUE(Stored("MessageFont"));
  StoreMessageFontChoice(DefaultMessageFontFace(), 400);
  EXPECT_FALSE(Stored("MessageFont"));
  EXPECT_EQ(MessageFontFace(), DefaultMessageFontFace());
}

// Reuses the settings and font setup of the page tests but opens the vertical position dialog by
// itself, with neither host nor page.
class FontPositionDialogTest : public MessageSettingsPageTest {
 protected:
  void Open() {
    dialog = CreateDialogParamA(kFontPositionDialogLayout, nullptr, &FontPositionDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
  }
  void Type(const char* text) {
    SetDlgItemTextA(dialog, 1341, text);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1341, EN_CHANGE), 0);
  }
  // A dialog that has ended still exists as an object, so a test that goes on to open another has
  // to destroy it first.
  bool Ended() {
    INT_PTR result = 0;
    return IsDialogEnded(dialog, &result);
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    MessageSettingsPageTest::TearDown();
  }
  Dialog* dialog = nullptr;
};

// The preview of a 1280 x 720 screen: a line box of int(25 x 1.1) = 27 pixels.
class FontPositionPreviewTest : public FontPositionDialogTest {
 protected:
  static constexpr int kLineBox = 27;
  void SetUp() override {
    FontPositionDialogTest::SetUp();
    // The screen size is replaced before the dialog opens because the preview depends on it, and
    // the old values are kept for TearDown.
    saved_width = std::exchange(ScreenWidth, 1280);
    saved_height = std::exchange(ScreenHeight, 720);
    rasteriser.emplace();
  }
  void TearDown() override {
    // The dialog is destroyed first, then the rasteriser, and the screen size comes back last, the
    // reverse of the setup.
    FontPositionDialogTest::TearDown();
    rasteriser.reset();
    ScreenWidth = saved_width;
    ScreenHeight = saved_height;
  }
  ControlImage Preview() {
    ControlImage image;
    EXPECT_TRUE(GetDlgItemImage(dialog, 1345, &image));
    return image;
  }
  static bool IsRed(const ControlImage& image, int x, int y) {
    // Pixels are four bytes in RGBA order, row after row, so the index is (y * width + x) * 4.
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
  }
  static bool IsInk(const ControlImage& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    // Ink is a grey darker than half. Equal channels keep the red lines out, and the pale edges of
    // smoothed glyphs do not count.
    return p[0] < 128 && p[0] == p[1] && p[1] == p[2];
  }
  // The first row with ink between columns `from` and `to`, or -1.
  static int FirstInkRow(const ControlImage& image, int from, int to) {
    // Rows are searched from the top, so the first hit is the upper edge of the glyphs whatever
    // column it is in.
    for (int y = 0; y < image.height; ++y) {
      for (int x = from; x < to; ++x) {
        if (IsInk(image, x, y)) return y;
      }
    }
    return -1;
  }
  int saved_width = 0;
  int saved_height = 0;
  std::optional<test_support::FreshRasteriser> rasteriser;
};

TEST_F(FontPositionPreviewTest, RedLinesFrameTheLineBoxAndBothSamplesAreInked) {
  Open();
  RECT rect{};
  ASSERT_TRUE(GetControlRect(GetDlgItem(dialog, 1345), &rect));
  const ControlImage image = Preview();
  ASSERT_EQ(image.width, rect.right - rect.left);
  ASSERT_EQ(image.height, rect.bottom - rect.top);
  // Whole-number halving puts the box in the middle; with an odd remainder the spare row falls
  // below it.
  const int top = (image.height - kLineBox) / 2;
  for (int y = 0; y < image.height; ++y) {
    const bool line = y == top || y == top + kLineBox;
    // Both outer pixels of every row are tested, so a line that stops short of an edge fails, and
    // so does a red row in any other place.
    EXPECT_EQ(IsRed(image, 0, y) && IsRed(image, image.width - 1, y), line) << "row " << y;
  }
  EXPECT_FALSE(IsInk(image, 0, 0));  // the box is white
  // The current face centred at a quarter, the default face at three quarters.
  const int half = image.width / 2;
  // Glyphs may rise up to two pixels above the upper line. A sample without ink gives -1 and fails
  // here as long as top is at least 2.
  EXPECT_GE(FirstInkRow(image, 0, half), top - 2);
  EXPECT_GE(FirstInkRow(image, half, image.width), top - 2);
  EXPECT_LE(FirstInkRow(image, 0, half), top + kLineBox / 2);
  EXPECT_LE(FirstInkRow(image, half, image.width), top + kLineBox / 2);
  EXPECT_FALSE(IsInk(image, image.width / 2, top + kLineBox / 2));  // nothing in the middle
}

TEST_F(FontPositionPreviewTest, TypedRatioMovesOnlyTheCurrentFaceSample) {
  Open();
  const ControlImage before = Preview();
  const int half = before.width / 2;
  const int left = FirstInkRow(before, 0, half);
  const int right = FirstInkRow(before, half, before.width);
  ASSERT_GE(left, 0);
  Type("50");
  const ControlImage after = Preview();
  // The ratio is a percentage of the line box: 50 moves the sample down by 27 / 2 = 13 rows, with
  // one row of tolerance for rounding.
  EXPECT_NEAR(FirstInkRow(after, 0, half) - left, kLineBox / 2, 1);
  EXPECT_EQ(FirstInkRow(after, half, after.width), right);
  Type("-50");
  // A negative ratio moves it up, measured against the first picture and not against the one at
  // 50.
  EXPECT_NEAR(FirstInkRow(Preview(), 0, half) - left, -kLineBox / 2, 1);
}

TEST_F(FontPositionDialogTest, MinusAloneIsAcceptedWhileTypingButNotOnOk) {
  Open();
  EXPECT_EQ(GetDlgItemTextA(dialog, 1341), "0");
  Type("-");
  EXPECT_EQ(GetDlgItemTextA(dialog, 1341), "-");
  // A lone minus is a start of a number but not a number, so OK must leave the dialog open.
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(Ended());
  // The text is refused as a whole and the field returns to the last accepted one, which is "-"
  // and not "-1".
  Type("-1x");
  EXPECT_EQ(GetDlgItemTextA(dialog, 1341), "-");
}

TEST_F(FontPositionDialogTest, OkStoresAnOverrideOrDeletesItAtTheBuiltInValue) {
  const std::string face = MessageFontFace();
  Open();
  Type("-12");
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(Ended());
  float ratio = 0;
  uint32_t size = 0;
  ASSERT_TRUE(ReadSetting(L"v1_font", kCommonSettingsRoot, face.c_str(), &ratio, sizeof ratio, &size));
  // The field shows a percentage while the entry, named after the face, holds a fraction: -12
  // becomes -0.12.
  EXPECT_FLOAT_EQ(ratio, -0.12f);
  DestroyWindow(dialog);
  Open();
  EXPECT_EQ(GetDlgItemTextA(dialog, 1341), "-12");
  SendMessage(dialog, WM_COMMAND, 1344, 0);  // back to the built-in value
  EXPECT_EQ(GetDlgItemTextA(dialog, 1341), "0");
  // The button changed only the field; it is OK that finds the built-in value and deletes the
  // entry written earlier.
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(SettingValueExists(L"v1_font", kCommonSettingsRoot, face.c_str()));
}

}  // namespace
