// The about box, the display-switch failure box and the helpers the settings pages share.
#include "app/dialogs/dialog_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/about_dialog.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "platform/win/dialog_input.h"
#include "platform/win/window.h"

namespace {

using namespace platform::win;

TEST(HsvToArgb, ConvertsTheSixSectorsWithTruncatingIntegerArithmetic) {
  struct Case {
    HsvColor colour;
    uint32_t argb;
  };
  // Each channel is an integer division cut towards zero. For hue 30, saturation 128, value 200: p
  // = 200 * (255 - 128) / 255 = 99 (0x63) and t = 200 * (15300 - 128 * 30) / 15300 = 149 (0x95),
  // where 15300 is 255 * 60.
  const Case cases[] = {
      {{0, 255, 255, 255}, 0xFFFF0000},
      {{120, 255, 255, 255}, 0xFF00FF00},
      {{240, 255, 255, 255}, 0xFF0000FF},
      {{60, 255, 255, 255}, 0xFFFFFF00},
      {{300, 255, 255, 255}, 0xFFFF00FF},
      {{0, 0, 128, 255}, 0xFF808080},       // grey
      {{360, 255, 255, 255}, 0xFFFF0000},   // sector 6 is sector 0
      {{-30, 255, 255, 255}, 0xFFFF8100},   // negative f: t = -127, low 8 bits
      {{-60, 255, 255, 255}, 0xFFFF00FF},   // negative sector: the last case
      {{30, 128, 200, 0}, 0x00C89563},      // t = 149.8 and p = 99.6 truncated
      {{0, 0, 255, 153}, 0x99FFFFFF},       // the message window's default colour
      {{0, 0, 0x1FF, 0x1FF}, 0xFFFFFFFF},   // channels keep their low 8 bits, alpha is shifted as given
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HsvToArgb(c.colour), c.argb) << c.colour.hue << " " << c.colour.saturation << " " << c.colour.value;
  }
}

TEST(HsvToArgb, OverflowingRecordsWrapAroundAs32BitArithmetic) {
  // The record comes from the registry and may hold anything: hue 59 (sector 0), saturation
  // 2^30 + 1, value 3 make products that overflow 32 bits and wrap around.
  const HsvColor colour{59, 0x40000001, 3, 0x12};
  // The products are formed unsigned, where wrapping is defined, and turned signed only for the
  // division. Here 3 * (255 - 0x40000001) wraps to 1073742586, and dividing by 255 gives 4210755.
  const int32_t p = static_cast<int32_t>(3u * static_cast<uint32_t>(255 - 0x40000001)) / 255;
  // Hue 59 leaves 60 - 59 = 1 as the factor on the saturation, so it enters unscaled. Only the low
  // bytes of t (0x26) and p (0x43) reach the colour, which makes it 0x12032643.
  const int32_t t = static_cast<int32_t>(3u * static_cast<uint32_t>(15300 - 0x40000001)) / 15300;
  EXPECT_EQ(p, 4210755);
  EXPECT_EQ(t, 70182);
  EXPECT_EQ(HsvToArgb(colour), 0x12000000u | 3u << 16 | (static_cast<uint32_t>(t) & 0xFF) << 8 |
                                   (static_cast<uint32_t>(p) & 0xFF));
  // The extremes stay defined.
  EXPECT_EQ(HsvToArgb({INT_MAX, INT_MAX, INT_MAX, -1}) >> 24, 0xFFu);
  // No value is compared; the call only has to come back, with INT_MIN in every field.
  HsvToArgb({INT_MIN, INT_MIN, INT_MIN, INT_MIN});
}

INT_PTR Quiet(Dialog*, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

const DialogItemTemplate kComboItems[] = {
    {.id = 1, .kind = ControlKind::ComboBox, .x = 0, .y = 0, .cx = 60, .cy = 100},
    {.id = 2, .kind = ControlKind::CheckBox, .text = "x", .x = 0, .y = 20, .cx = 60, .cy = 10},
};
const DialogTemplate kComboLayout{.id = 800, .font_points = 9, .cx = 100, .cy = 60, .items = kComboItems};

// Gives each test a fresh dialog with an empty combo box (id 1) and a check box (id 2) to hang
// hints on.
class DialogHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = CreateDialogParamA(kComboLayout, nullptr, &Quiet, 0);
    ASSERT_NE(dialog, nullptr);
    combo = GetDlgItem(dialog, 1);
  }
  // The hint source and the balloon settings outlive the dialog. Without this reset, the values
  // one test sets would reach the next.
  void TearDown() override {
    DestroyWindow(dialog);
    SetHintSettingsSource(nullptr);
    BalloonEnable = 1;
    BalloonTime = 500;
  }
  void Add(const char* text) { SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

  Dialog* dialog = nullptr;
  DialogControl* combo = nullptr;
};

TEST_F(DialogHelpersTest, TheDropDownListWidensToTheLongestItemAndAScrollBar) {
  EXPECT_EQ(FitComboDropWidth(combo), 0);  // empty: nothing changes
  // The template gives the combo box 60 units. Its 9-point font is 12 pixels high, which makes the
  // horizontal base unit 6 pixels, and 60 * 6 / 4 is 90.
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDWIDTH, 0, 0), 90);
  Add("短い");
  Add("対応している解像度がありません。");  // 16 double-byte characters of 12 pixels
  // The longest item decides, not the last or the first: 16 * 12 is 192 pixels, already more than
  // the 90 the list had, and the scroll bar's width is added so that it covers no text.
  EXPECT_EQ(FitComboDropWidth(combo), 16 * 12 + GetScrollBarSize());
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDWIDTH, 0, 0), 16 * 12 + GetScrollBarSize());
}

TEST_F(DialogHelpersTest, NarrowItemsKeepTheCurrentWidth) {
  Add("1280 x  720");
  // 400 pixels is more than this short item needs. The helper may only widen the list, so it
  // returns the present width and leaves it alone.
  SendMessage(combo, CB_SETDROPPEDWIDTH, 400, 0);
  EXPECT_EQ(FitComboDropWidth(combo), 400);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDWIDTH, 0, 0), 400);
  // A missing control is accepted and reported as width 0.
  EXPECT_EQ(FitComboDropWidth(nullptr), 0);
}

TEST_F(DialogHelpersTest, HintTablesSkipAbsentControlsAndKeepAnEarlierHint) {
  // Id 99 is not in the dialog. Its entry is passed over and must not stop the rest of the table
  // from being used.
  const HintEntry table[] = {{2, "画面全体を使ってゲームをプレイします。"}, {99, "absent"}};
  AttachHints(dialog, table);
  const HintEntry again[] = {{2, "second"}};
  // The second table names the same control, and the hint attached first has to survive.
  AttachHints(dialog, again);
  EXPECT_EQ(GetControlHint(GetDlgItem(dialog, 2)), L"画面全体を使ってゲームをプレイします。");
  EXPECT_EQ(GetControlHint(combo), L"");
  // Whether and when hints show follows the balloon settings at the time.
  BalloonEnable = 0;
  BalloonTime = 1500;
  EXPECT_FALSE(CurrentHintSettings().enabled);
  EXPECT_EQ(CurrentHintSettings().delay_ms, 1500u);
}

// The tests create their dialogs themselves, since layout, procedure and display scale differ, and
// leave the last one in `dialog` for the clean-up.
class SmallDialogsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A test may already have destroyed its dialog, as the button test does in its loop, so the
    // pointer is checked before it is used.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    SetDefaultDialogDpiScale(1.0f);
  }
  INT_PTR Result() {
    // No test expects -100, so a dialog that has not ended, and so supplies no result, fails the
    // comparison.
    INT_PTR result = -100;
    IsDialogEnded(dialog, &result);
    return result;
  }
  Dialog* dialog = nullptr;
};

TEST_F(SmallDialogsTest, AboutBoxNamesTheProgramAndKeepsItsIconAtNormalScale) {
  dialog = CreateDialogParamA(kAboutDialogLayout, nullptr, &AboutDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindowTextA(dialog), std::string(GetFileDescription()) + "について");
  EXPECT_EQ(GetWindowTextW(GetDlgItem(dialog, 1200)), BuildAboutText());
  // rfind with start position 0 can match only at the beginning, so this asks whether the text
  // starts with the description.
  EXPECT_EQ(BuildAboutText().rfind(GetAboutInfo().description, 0), 0u);
  RECT icon;
  GetControlRect(GetDlgItem(dialog, 1201), &icon);
  // 108 x 89 units of 11-point text (base units 8 x 22).
  EXPECT_EQ(icon.right - icon.left, 216);
  // Vertical units are eighths of the base height: 89 * 22 / 8 is 244.75, rounded to 245. The
  // width is 108 * 8 / 4 = 216.
  EXPECT_EQ(icon.bottom - icon.top, 245);
  PressDialogKey(dialog, 0x1B);
  EXPECT_EQ(Result(), 0);
}

TEST_F(SmallDialogsTest, OnAScaledDisplayTheAboutIconFillsTheHeightAsASquare) {
  SetDefaultDialogDpiScale(1.5f);
  dialog = CreateDialogParamA(kAboutDialogLayout, nullptr, &AboutDialogProc, 0);
  RECT client;
  RECT icon;
  GetClientRect(dialog, &client);
  GetControlRect(GetDlgItem(dialog, 1201), &icon);
  // The icon keeps the same margin below as above, so its side is the client height less twice its
  // top.
  const int side = client.bottom - 2 * icon.top;
  EXPECT_EQ(icon.right - icon.left, side);
  EXPECT_EQ(icon.bottom - icon.top, side);
  EXPECT_GT(icon.top, 0);
}

TEST_F(SmallDialogsTest, TheSwitchFailureBoxTellsWhichWayFailed) {
  // The last argument reaches the procedure as its start-up parameter and selects the texts: 1
  // leaves control 1311, 0 leaves 1272 and 1312. The controls of the other case are gone, not
  // merely hidden, because GetDlgItem no longer finds them.
  dialog = CreateDialogParamA(kDisplaySwitchFailedLayout, nullptr, &DisplaySwitchFailedDialogProc, 1);
  EXPECT_NE(GetDlgItem(dialog, 1311), nullptr);
  EXPECT_EQ(GetDlgItem(dialog, 1272), nullptr);
  EXPECT_EQ(GetDlgItem(dialog, 1312), nullptr);
  EXPECT_EQ(GetWindowTextA(dialog), GetFileDescription());
  // `dialog` is about to be reused and TearDown destroys only the last one, so the first box has
  // to go here.
  DestroyWindow(dialog);

  dialog = CreateDialogParamA(kDisplaySwitchFailedLayout, nullptr, &DisplaySwitchFailedDialogProc, 0);
  EXPECT_EQ(GetDlgItem(dialog, 1311), nullptr);
  EXPECT_EQ(GetDlgItemTextA(dialog, 1272), "フルスクリーンモードへの切り替えに失敗しました。");
  EXPECT_EQ(GetDlgItemTextA(dialog, 1312),
            "起動時の環境設定で、「フルスクリーン不可」と　” 表示されていない ”　解像度で試してみてください。");
}

TEST_F(SmallDialogsTest, TheSwitchFailureBoxEndsWithTheButtonChosen) {
  struct Case {
    void (*act)(Dialog*);
    INT_PTR result;
  };
  // Enter gives 1 and button 7 gives its own id. Escape and closing the box both count as cancel
  // and give 2.
  const Case cases[] = {
      {[](Dialog* d) { PressDialogKey(d, 0x0D); }, 1},
      {[](Dialog* d) { ClickButton(GetDlgItem(d, 7)); }, 7},
      {[](Dialog* d) { PressDialogKey(d, 0x1B); }, 2},  // the cancel button lies below the visible area
      {[](Dialog* d) { CloseDialogBox(d); }, 2},
  };
  for (const Case& c : cases) {
    dialog = CreateDialogParamA(kDisplaySwitchFailedLayout, nullptr, &DisplaySwitchFailedDialogProc, 0);
    c.act(dialog);
    EXPECT_EQ(Result(), c.result);
    // Each case needs a box that has not ended yet, so this one is destroyed before the next is
    // made.
    DestroyWindow(dialog);
  }
}

// The dialog procedure below is a lambda without captures, so its count has to live outside the
// test body.
int modal_ticks = 0;

TEST(ShowModalDialog, RunsTheDialogsTimersInItsOwnWindowUntilItEnds) {
  // The last argument 0 keeps a video driver already chosen in the environment; otherwise the
  // offscreen one lets the test run without a display.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  modal_ticks = 0;
  auto procedure = [](Dialog* dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) SetTimer(dialog, 1, 20);
    // The timer test comes first, so other messages do not raise the count. The third tick ends
    // the dialog with 33.
    if (message == WM_TIMER && ++modal_ticks == 3) EndDialog(dialog, 33);
    return 0;
  };
  EXPECT_EQ(ShowModalDialog(kComboLayout, nullptr, procedure, 0), 33);
  // Exactly three: no further tick may be delivered once the dialog has ended.
  EXPECT_EQ(modal_ticks, 3);
  ShutdownWindowSystem();
}

INT_PTR Silent(Dialog*, UINT, WPARAM, LPARAM) { return 0; }

// Every control of every layout lies inside its dialog, ids are unique, and one-line labels
// fit their width in the dialog's font.
TEST(DialogLayouts, ControlsFitTheirDialogsAndTheirLabels) {
  // Ids in this range without a layout are skipped, so a new layout numbered 100 to 139 is checked
  // without changing the test.
  for (int id = 100; id < 140; ++id) {
    const DialogTemplate* layout = FindDialogLayout(id);
    if (!layout) continue;
    EXPECT_EQ(layout->id, id);
    Dialog* dialog = CreateDialogParamA(*layout, nullptr, &Silent, 0);
    ASSERT_NE(dialog, nullptr) << id;
    std::set<int> ids;
    for (const DialogItemTemplate& item : layout->items) {
      // -1 marks controls that nobody looks up, and it may occur many times in one dialog.
      if (item.id != -1) {
        EXPECT_TRUE(ids.insert(item.id).second) << id << ": " << item.id << " twice";
      }
      // Only the display-switch box's cancel button lies outside on purpose (Escape reaches it).
      if (!(id == 112 && item.id == 2)) {
        EXPECT_GE(item.x, 0) << id << ": " << item.id;
        EXPECT_GE(item.y, 0) << id << ": " << item.id;
        EXPECT_LE(item.x + item.cx, layout->cx) << id << ": " << item.id;
        const int height = item.kind == ControlKind::ComboBox ? 12 : item.cy;  // a combo box's list drops below
        EXPECT_LE(item.y + height, layout->cy) << id << ": " << item.id;
      }
      // A static text counts as one line up to 8 units high, the height of one text line; taller
      // ones may wrap and are not measured.
      const bool one_line = item.kind == ControlKind::CheckBox || item.kind == ControlKind::RadioButton ||
                            (item.kind == ControlKind::Static && item.cy <= 8);
      if (!one_line || !item.text || (item.style & BS_PUSHLIKE)) continue;
      // The upload box's title label has the room its template gives it, less than the text needs.
      if (id == 125 && item.id == 1304) continue;
      std::string text;
      for (const char* c = item.text; *c; ++c) {
        // A single & marks the shortcut letter and is not drawn, so it is skipped. "&&" yields one
        // &, and a & at the very end is kept.
        if (*c == '&' && c[1]) ++c;
        text += *c;
      }
      // Labels nobody asks for have no id to find them by: measure with any control (the
      // dialog's font) against the width the units give.
      DialogControl* control = GetDlgItem(dialog, layout->items[0].id);
      ASSERT_NE(control, nullptr);
      const int font = static_cast<int>(std::lround(layout->font_points * 96.0 / 72.0));
      // Horizontal units are quarters of the base width, half the font height rounded up; the + 2
      // rounds to the nearest pixel. For 9 points the font is 12 pixels, and 60 units give (60 * 6
      // + 2) / 4 = 90.
      const int width = (item.cx * ((font + 1) / 2) + 2) / 4;
      TextSize size;
      ASSERT_TRUE(GetTextExtentPoint32A(control, text.c_str(), static_cast<int>(text.size()), &size));
      const int mark = item.kind == ControlKind::Static ? 0 : 17;  // check mark and gap
      EXPECT_LE(size.cx + mark, width) << id << ": " << item.id << " at " << item.x << "," << item.y;
    }
    DestroyWindow(dialog);
  }
}

TEST(DialogLayouts, PagesFitTheTabControlsThatHostThem) {
  struct Host {
    int dialog;
    std::vector<int> pages;
  };
  // Each frame is listed with the pages shown in its tab control. A new page has to be added here
  // to be checked.
  const Host hosts[] = {{113, {115, 117, 119, 126, 131}}, {127, {128, 129}}};
  for (const Host& host : hosts) {
    const DialogTemplate* frame = FindDialogLayout(host.dialog);
    ASSERT_NE(frame, nullptr);
    const DialogItemTemplate* tab = nullptr;
    for (const DialogItemTemplate& item : frame->items) {
      // Both frames use id 1270 for the tab control.
      if (item.id == 1270) tab = &item;
    }
    ASSERT_NE(tab, nullptr);
    for (int id : host.pages) {
      const DialogTemplate* page = FindDialogLayout(id);
      ASSERT_NE(page, nullptr) << id;
      EXPECT_TRUE(page->style & WS_CHILD) << id;
      // A page is placed relative to the tab control that hosts it, so its offset plus its size is
      // held against the control's size and the control's own position does not matter.
      EXPECT_LE(page->x + page->cx, tab->cx) << id;
      EXPECT_LE(page->y + page->cy, tab->cy) << id;
    }
  }
}

}  // namespace
