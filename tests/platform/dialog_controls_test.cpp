// The messages each kind of control answers, and the dialog manager's item helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/dialog.h"

namespace {

using namespace platform::win;

// Filled by Recorder, in order of arrival, and shared by all tests of the fixture.
std::vector<std::pair<int, UINT>> commands;  // (control id, notification code)

INT_PTR Recorder(Dialog*, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND) commands.emplace_back(LOWORD(wparam), HIWORD(wparam));
  return 0;
}

// Order matters here: UDS_AUTOBUDDY pairs an up-down with the control just before it, so item 5
// must directly follow the edit, item 4.
const DialogItemTemplate kItems[] = {
    {.id = 1, .kind = ControlKind::ComboBox, .x = 0, .y = 0, .cx = 60, .cy = 100},
    {.id = 2, .kind = ControlKind::TabControl, .x = 0, .y = 20, .cx = 100, .cy = 60},
    {.id = 3, .kind = ControlKind::Trackbar, .x = 0, .y = 90, .cx = 100, .cy = 15},
    {.id = 4, .kind = ControlKind::Edit, .x = 0, .y = 110, .cx = 40, .cy = 12, .style = ES_NUMBER},
    {.id = 5, .kind = ControlKind::UpDown, .x = 40, .y = 110, .cx = 10, .cy = 12, .style = UDS_AUTOBUDDY | UDS_SETBUDDYINT},
    {.id = 6, .kind = ControlKind::ProgressBar, .x = 0, .y = 130, .cx = 100, .cy = 10},
    {.id = 7, .kind = ControlKind::ListView, .x = 0, .y = 150, .cx = 100, .cy = 50},
    {.id = 8, .kind = ControlKind::CheckBox, .text = "x", .x = 0, .y = 210, .cx = 50, .cy = 10},
    {.id = 9, .kind = ControlKind::Static, .x = 0, .y = 220, .cx = 50, .cy = 10},
};
const DialogTemplate kLayout{.id = 600, .font_points = 9, .cx = 200, .cy = 240, .items = kItems};

class DialogControlsTest : public ::testing::Test {
 protected:
  // The list is cleared after the dialog is made, so commands sent during creation do not count in
  // a test.
  void SetUp() override {
    dialog = CreateDialogParamA(kLayout, nullptr, &Recorder, 0);
    ASSERT_NE(dialog, nullptr);
    commands.clear();
  }
  void TearDown() override { DestroyWindow(dialog); }

  // The default zeros let a test leave out parameters that a message does not use.
  LRESULT Send(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendDlgItemMessageA(dialog, id, message, wparam, lparam);
  }
  // Returns the new item's index, as CB_ADDSTRING does.
  LRESULT Add(const char* text) { return Send(1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  // The reported length leaves out the terminating zero, so the buffer gets one byte more and is
  // cut back after the copy. A bad index gives a negative length, which must be caught before it
  // is turned into a size.
  std::string ItemText(int index) {
    const LRESULT length = Send(1, CB_GETLBTEXTLEN, index);
    if (length < 0) return "<error>";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    Send(1, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
  }

  Dialog* dialog = nullptr;
};

TEST_F(DialogControlsTest, ComboItemsKeepTheirDataAndSelectionThroughEdits) {
  EXPECT_EQ(Add("自動"), 0);
  EXPECT_EQ(Add("選ぶ"), 1);
  EXPECT_EQ(Send(1, CB_SETITEMDATA, 1, 77), 0);
  EXPECT_EQ(Send(1, CB_GETCURSEL), CB_ERR);
  // CB_SETCURSEL answers with the index now selected.
  EXPECT_EQ(Send(1, CB_SETCURSEL, 1), 1);
  // Inserting before the selection moves it with its item.
  EXPECT_EQ(Send(1, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("先頭")), 0);
  EXPECT_EQ(Send(1, CB_GETCURSEL), 2);
  EXPECT_EQ(Send(1, CB_GETITEMDATA, 2), 77);
  EXPECT_EQ(ItemText(2), "選ぶ");
  EXPECT_EQ(Send(1, CB_GETLBTEXTLEN, 2), 4);  // code page 932 bytes
  // Deletion answers with the number of items left, here 2 of 3. The item deleted was the selected
  // one, so no selection remains.
  EXPECT_EQ(Send(1, CB_DELETESTRING, 2), 2);
  EXPECT_EQ(Send(1, CB_GETCURSEL), CB_ERR);
  // Out-of-range requests fail without touching anything.
  EXPECT_EQ(Send(1, CB_GETITEMDATA, 5), CB_ERR);
  EXPECT_EQ(Send(1, CB_GETLBTEXTLEN, 5), CB_ERR);
  // With two items left, index 9 lies past the end, and the insertion is refused instead of being
  // turned into an append.
  EXPECT_EQ(Send(1, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
  EXPECT_EQ(Send(1, CB_SETCURSEL, 9), CB_ERR);
  EXPECT_EQ(Send(1, CB_GETCOUNT), 2);
  // The program's own selection sends no notification.
  EXPECT_TRUE(commands.empty());
  Send(1, CB_RESETCONTENT);
  EXPECT_EQ(Send(1, CB_GETCOUNT), 0);
}

TEST_F(DialogControlsTest, ComboSearchesWrapAroundAndIgnoreAsciiCase) {
  Add("Alpha");
  Add("beta");
  Add("alphabet");
  // A search starts after the index given, so -1 begins with item 0. The exact form compares the
  // whole text: "ALPHA" finds "Alpha" and would not accept "alphabet".
  EXPECT_EQ(Send(1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 0);
  // Starting after item 0 passes over "beta" and finds "alphabet" at 2. Starting after item 2
  // wraps round and finds "Alpha" at 0.
  EXPECT_EQ(Send(1, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>("alp")), 2);
  EXPECT_EQ(Send(1, CB_FINDSTRING, 2, reinterpret_cast<LPARAM>("alp")), 0);
  EXPECT_EQ(Send(1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gamma")), CB_ERR);
  // Matches by prefix as CB_FINDSTRING does, and also selects the item found.
  EXPECT_EQ(Send(1, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BE")), 1);
  EXPECT_EQ(Send(1, CB_GETCURSEL), 1);
}

TEST_F(DialogControlsTest, DroppedWidthIsNeverNarrowerThanTheComboBox) {
  RECT rect;
  GetControlRect(GetDlgItem(dialog, 1), &rect);
  // The template's width is in dialog units, so the expected pixel width is taken from the control
  // itself.
  const LRESULT width = rect.right - rect.left;
  EXPECT_EQ(Send(1, CB_GETDROPPEDWIDTH), width);
  // The answer is the width in effect after the call, not the one asked for: 10 is raised to the
  // control's own width.
  EXPECT_EQ(Send(1, CB_SETDROPPEDWIDTH, 10), width);
  EXPECT_EQ(Send(1, CB_SETDROPPEDWIDTH, 500), 500);
  EXPECT_EQ(Send(1, CB_GETDROPPEDWIDTH), 500);
}

TEST_F(DialogControlsTest, TheFirstTabInsertedIsSelected) {
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = "お知らせ";
  EXPECT_EQ(Send(2, TCM_GETCURSEL), -1);
  EXPECT_EQ(Send(2, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(Send(2, TCM_GETCURSEL), 0);
  item.pszText = "環境設定";
  EXPECT_EQ(Send(2, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item)), 1);
  // Answers with the tab selected before, 0. An index without a tab answers -1 and leaves the
  // selection at 1.
  EXPECT_EQ(Send(2, TCM_SETCURSEL, 1), 0);
  EXPECT_EQ(Send(2, TCM_SETCURSEL, 5), -1);
  EXPECT_EQ(Send(2, TCM_GETCURSEL), 1);
  EXPECT_EQ(Send(2, TCM_GETITEMCOUNT), 2);
}

TEST_F(DialogControlsTest, TrackbarPositionStaysInsideItsRange) {
  // The low word is the minimum and the high word the maximum.
  Send(3, TBM_SETRANGE, 1, MAKELPARAM(0, 12));
  Send(3, TBM_SETPOS, 1, 20);
  EXPECT_EQ(Send(3, TBM_GETPOS), 12);
  Send(3, TBM_SETPOS, 1, -3);
  EXPECT_EQ(Send(3, TBM_GETPOS), 0);
  Send(3, TBM_SETPOS, 1, 9);
  // Lowering the maximum from 12 to 4 pulls the position along, from 9 to 4.
  Send(3, TBM_SETRANGEMAX, 1, 4);
  EXPECT_EQ(Send(3, TBM_GETPOS), 4);
  // The page size is a fifth of the range until it is set.
  Send(3, TBM_SETRANGE, 1, MAKELPARAM(0, 255));
  // 255 / 5 = 51. Setting the page size answers with the old one, so 51 appears once more on the
  // next line.
  EXPECT_EQ(Send(3, TBM_GETPAGESIZE), 51);
  EXPECT_EQ(Send(3, TBM_SETPAGESIZE, 0, 10), 51);
  EXPECT_EQ(Send(3, TBM_GETPAGESIZE), 10);
  EXPECT_EQ(Send(3, TBM_GETRANGEMIN), 0);
  EXPECT_EQ(Send(3, TBM_GETRANGEMAX), 255);
}

TEST_F(DialogControlsTest, EditsReportEveryTextChangeTheProgramMakes) {
  SetDlgItemTextA(dialog, 4, "12");
  // A static control sends no notification, which leaves the edit's EN_CHANGE as the single
  // command.
  SetDlgItemTextA(dialog, 9, "static text");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], std::make_pair(4, EN_CHANGE));
  EXPECT_EQ(Send(4, EM_GETLIMITTEXT), 30000);
  Send(4, EM_LIMITTEXT, 3);
  EXPECT_EQ(Send(4, EM_GETLIMITTEXT), 3);
}

TEST_F(DialogControlsTest, UpDownStartsWithTheSystemRangeAndWritesItsBuddy) {
  int low = 0;
  int high = 0;
  // Both parameters are addresses here: the low end is written through wparam and the high end
  // through lparam.
  Send(5, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  // The range starts out reversed, with the low end above the high end.
  EXPECT_EQ(low, 100);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(Send(5, UDM_GETBUDDY), reinterpret_cast<LRESULT>(GetDlgItem(dialog, 4)));
  Send(5, UDM_SETRANGE32, static_cast<WPARAM>(999), -999);
  // Answers with the old position, 0. The new one is held inside 999 .. -999, so -1500 becomes
  // -999, and UDS_SETBUDDYINT copies that number into the edit.
  EXPECT_EQ(Send(5, UDM_SETPOS32, 0, -1500), 0);
  EXPECT_EQ(Send(5, UDM_GETPOS32), -999);
  EXPECT_EQ(GetDlgItemTextA(dialog, 4), "-999");
}

TEST_F(DialogControlsTest, ProgressBarStepsStartOverPastTheEnd) {
  Send(6, PBM_SETRANGE32, 0, 100);
  Send(6, PBM_SETSTEP, 40);
  // Each step answers with the position before it: 0, then 40. The third step would go from 80 to
  // 120, past the end of 100, so the bar starts again at 0.
  EXPECT_EQ(Send(6, PBM_STEPIT), 0);
  EXPECT_EQ(Send(6, PBM_STEPIT), 40);
  Send(6, PBM_STEPIT);
  EXPECT_EQ(Send(6, PBM_GETPOS), 0);
  // Setting a position, unlike stepping, stops at the end: 250 becomes 100.
  EXPECT_EQ(Send(6, PBM_SETPOS, 250), 0);
  EXPECT_EQ(Send(6, PBM_GETPOS), 100);
}

TEST_F(DialogControlsTest, ListViewRowsHoldACellPerColumn) {
  LVCOLUMNA column;
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = "項目";
  column.cx = 80;
  EXPECT_EQ(Send(7, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
  column.pszText = "値";
  EXPECT_EQ(Send(7, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), 1);
  LVITEMA item;
  item.mask = LVIF_TEXT;
  item.iItem = 10;  // past the end: appended
  item.pszText = const_cast<char*>("CPU");
  // The list is still empty, so the appended row gets index 0 whatever iItem asked for.
  EXPECT_EQ(Send(7, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.iSubItem = 1;
  item.pszText = const_cast<char*>("3.00GHz");
  EXPECT_EQ(Send(7, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item)), 1);
  // Room for three characters and the terminating zero, so "3.00GHz" is cut to "3.0" and the
  // answer counts the 3 characters copied.
  char buffer[4];
  LVITEMA read;
  read.iSubItem = 1;
  read.pszText = buffer;
  read.cchTextMax = sizeof buffer;
  EXPECT_EQ(Send(7, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&read)), 3);
  EXPECT_STREQ(buffer, "3.0");
  EXPECT_EQ(Send(7, LVM_GETITEMCOUNT), 1);
  // There is no row 4, and setting text does not create one.
  EXPECT_EQ(Send(7, LVM_SETITEMTEXTA, 4, reinterpret_cast<LPARAM>(&item)), 0);
}

TEST_F(DialogControlsTest, ItemNumbersAreReadStrictly) {
  struct Case {
    const char* text;
    bool is_signed;
    bool ok;
    int value;
  };
  // Blanks around a number are accepted, but trailing letters, a minus sign in an unsigned read
  // and values too large for the type are not. The largest unsigned value comes back as -1 because
  // the result is an int.
  const Case cases[] = {
      {"42", true, true, 42},      {" -7 ", true, true, -7},  {"-7", false, false, 0},
      {"12a", true, false, 0},     {"", true, false, 0},      {"99999999999", true, false, 0},
      {"4294967295", false, true, -1},
  };
  for (const Case& c : cases) {
    SetDlgItemTextA(dialog, 9, c.text);
    // Starts as the opposite of the expected answer, so the check fails if the call leaves the
    // flag unwritten.
    bool ok = !c.ok;
    EXPECT_EQ(GetDlgItemInt(dialog, 9, &ok, c.is_signed), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(dialog, 9, -12, true);
  EXPECT_EQ(GetDlgItemTextA(dialog, 9), "-12");
}

TEST_F(DialogControlsTest, TextThatIsNotCodePage932StillShowsWhatItCan) {
  // A lone lead byte and a byte that forms no character cost one character each.
  SetDlgItemTextA(dialog, 9, "A\x81");
  EXPECT_EQ(GetWindowTextW(GetDlgItem(dialog, 9)), L"A\x30FB");
  SetDlgItemTextW(dialog, 9, L"\x00E9t\x00E9");  // characters the code page lacks
  EXPECT_EQ(GetDlgItemTextA(dialog, 9), "?t?");
  char small[3];
  // Three bytes hold two characters and the terminating zero. The count returned leaves out the
  // zero.
  EXPECT_EQ(GetDlgItemTextA(dialog, 9, small, sizeof small), 2u);
  EXPECT_STREQ(small, "?t");
}

TEST_F(DialogControlsTest, TextIsMeasuredHalfWidthForSingleBytesAndFullWidthForDoubleBytes) {
  DialogControl* combo = GetDlgItem(dialog, 1);
  TextSize size;
  const std::string text = "ab日本";
  // The length is in bytes: two for "ab" and four for the two kanji.
  ASSERT_TRUE(GetTextExtentPoint32A(combo, text.c_str(), static_cast<int>(text.size()), &size));
  // The font is 12 pixels high, so each single byte takes 6 pixels and each kanji 12.
  EXPECT_EQ(size.cx, 12 + 24);
  EXPECT_EQ(size.cy, 12);
  SetControlFont(combo, "ＭＳ ゴシック", 15);
  ASSERT_TRUE(GetTextExtentPoint32A(combo, "abc", 3, &size));
  EXPECT_EQ(size.cx, 23);  // 1.5 characters of 15 pixels, rounded up
}

TEST_F(DialogControlsTest, CheckBoxStateIsSetWithoutNotification) {
  CheckDlgButton(dialog, 8, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 8), BST_CHECKED);
  // Asking a control that is not a button gives the unchecked state, not an error.
  EXPECT_EQ(IsDlgButtonChecked(dialog, 9), BST_UNCHECKED);
  EXPECT_TRUE(commands.empty());
}

}  // namespace
