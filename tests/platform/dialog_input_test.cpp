// The user's clicks and keys, as the messages a dialog procedure receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_box.h"
#include "platform/win/virtual_keys.h"

namespace {

using namespace platform::win;

// One message in a common form. The position holds the step of an up-down, the index of a link or
// the position of a scroll message, and is 0 for the rest.
struct Event {
  UINT message;
  int id;
  UINT code;
  int position;
};
std::vector<Event> events;
// What the dialog answers to WM_NOTIFY. Tests set it to 1 to refuse a tab change or an up-down
// step; SetUp puts it back to 0.
LRESULT notify_answer = 0;
// SetUp does not reset this, so it says something only after a link click in the same test.
std::string last_url;

INT_PTR Recorder(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      events.push_back({message, LOWORD(wparam), HIWORD(wparam), 0});
      return 1;
    case WM_NOTIFY: {
      // Each notification structure begins with an NMHDR, so the code is read first and only then
      // is the pointer cast to the larger structure that belongs to that code.
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      int position = 0;
      if (header->code == UDN_DELTAPOS) position = reinterpret_cast<const NMUPDOWN*>(lparam)->iDelta;
      if (header->code == NM_CLICK) {
        const auto* link = reinterpret_cast<const NMLINK*>(lparam);
        position = link->iLink;
        last_url = link->szUrl;
      }
      events.push_back({message, static_cast<int>(header->idFrom), header->code, position});
      // The return value of a dialog procedure only says that the message was handled. The answer
      // the control acts on has to be stored separately, before returning.
      SetDialogMsgResult(dialog, notify_answer);
      return 1;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Scroll messages carry the control in lparam and no id, so the id is looked up. The
      // position is a signed 16-bit value in the high word; without the cast a negative one would
      // read as a large positive number.
      events.push_back({message, GetDlgCtrlID(reinterpret_cast<DialogControl*>(lparam)), LOWORD(wparam),
                        static_cast<int16_t>(HIWORD(wparam))});
      return 1;
    default:
      return 0;
  }
}

// The order of items carries meaning. WS_GROUP on 20 and 22 makes 20 and 21 one radio group and
// starts another at 22, and the up-down 71 takes the edit 70 just before it as its buddy.
const DialogItemTemplate kItems[] = {
    {.id = 1, .kind = ControlKind::DefPushButton, .text = "開始", .x = 0, .y = 0, .cx = 50, .cy = 14},
    {.id = 2, .kind = ControlKind::PushButton, .text = "取消", .x = 60, .y = 0, .cx = 50, .cy = 14},
    {.id = 10, .kind = ControlKind::CheckBox, .text = "c", .x = 0, .y = 20, .cx = 50, .cy = 10},
    {.id = 20, .kind = ControlKind::RadioButton, .text = "a", .x = 0, .y = 30, .cx = 50, .cy = 10, .style = WS_GROUP},
    {.id = 21, .kind = ControlKind::RadioButton, .text = "b", .x = 0, .y = 40, .cx = 50, .cy = 10},
    {.id = 22, .kind = ControlKind::RadioButton, .text = "other group", .x = 0, .y = 50, .cx = 50, .cy = 10,
     .style = WS_GROUP},
    {.id = 30, .kind = ControlKind::ComboBox, .x = 0, .y = 60, .cx = 50, .cy = 60},
    {.id = 40, .kind = ControlKind::TabControl, .x = 0, .y = 80, .cx = 100, .cy = 40},
    {.id = 50, .kind = ControlKind::Link, .text = "読む <a>マニュアル</a> と <A HREF=\"https://example.com/x\">サイト</a>",
     .x = 0, .y = 130, .cx = 100, .cy = 10},
    {.id = 60, .kind = ControlKind::Trackbar, .x = 0, .y = 140, .cx = 100, .cy = 15},
    {.id = 70, .kind = ControlKind::Edit, .x = 0, .y = 160, .cx = 40, .cy = 12},
    {.id = 71, .kind = ControlKind::UpDown, .x = 40, .y = 160, .cx = 10, .cy = 12,
     .style = UDS_AUTOBUDDY | UDS_SETBUDDYINT},
    {.id = 80, .kind = ControlKind::PushButton, .text = "split", .x = 0, .y = 180, .cx = 50, .cy = 14,
     .style = BS_SPLITBUTTON},
    {.id = 90, .kind = ControlKind::PushButton, .text = "hidden", .x = 0, .y = 200, .cx = 50, .cy = 14, .hidden = true},
};
const DialogTemplate kLayout{.id = 700, .font_points = 9, .cx = 200, .cy = 220, .items = kItems};

class DialogInputTest : public ::testing::Test {
 protected:
  // Events are cleared after creation, so that messages sent while the dialog is being built do
  // not count.
  void SetUp() override {
    dialog = CreateDialogParamA(kLayout, nullptr, &Recorder, 0);
    ASSERT_NE(dialog, nullptr);
    events.clear();
    notify_answer = 0;
  }
  void TearDown() override { DestroyWindow(dialog); }

  DialogControl* Item(int id) { return GetDlgItem(dialog, id); }

  Dialog* dialog = nullptr;
};

TEST_F(DialogInputTest, EnterChoosesTheDefaultButtonUnlessItIsDisabled) {
  EXPECT_TRUE(PressDialogKey(dialog, VK_RETURN));
  EXPECT_TRUE(PressDialogKey(dialog, VK_ESCAPE));
  ASSERT_EQ(events.size(), 2u);
  // Enter picks item 1 because it is the DefPushButton.
  EXPECT_EQ(events[0].id, 1);
  EXPECT_EQ(events[1].id, IDCANCEL);
  events.clear();
  // With their buttons disabled, both keys are reported as not handled and nothing is sent.
  EnableWindow(Item(1), false);
  EnableWindow(Item(2), false);
  EXPECT_FALSE(PressDialogKey(dialog, VK_RETURN));
  EXPECT_FALSE(PressDialogKey(dialog, VK_ESCAPE));
  EXPECT_FALSE(PressDialogKey(dialog, 'A'));
  EXPECT_TRUE(events.empty());
}

TEST_F(DialogInputTest, DisabledHiddenOrEndedControlsIgnoreTheUser) {
  EnableWindow(Item(10), false);
  EXPECT_FALSE(ClickButton(Item(10)));
  EXPECT_FALSE(ClickButton(Item(90)));
  EXPECT_FALSE(ClickButton(Item(30)));  // not a button
  EXPECT_TRUE(events.empty());
  // Once the dialog has ended, even an enabled, visible button and the close box do nothing.
  EndDialog(dialog, 0);
  EXPECT_FALSE(ClickButton(Item(2)));
  EXPECT_FALSE(CloseDialogBox(dialog));
  EXPECT_TRUE(events.empty());
}

TEST_F(DialogInputTest, CheckBoxesToggleAndRadioButtonsClearOnlyTheirGroup) {
  EXPECT_TRUE(ClickButton(Item(10)));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_CHECKED);
  ClickButton(Item(10));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_UNCHECKED);
  // Set by the program, so it adds no event; the four counted below are the user's clicks on 10,
  // 10, 20 and 21.
  CheckDlgButton(dialog, 22, BST_CHECKED);
  ClickButton(Item(20));
  ClickButton(Item(21));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 21), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 22), BST_CHECKED);
  ASSERT_EQ(events.size(), 4u);
  for (const Event& event : events) EXPECT_EQ(event.code, BN_CLICKED);
  // The state changed before the dialog heard of the click.
  EXPECT_EQ(events[0].id, 10);
}

TEST_F(DialogInputTest, ChoosingTheSelectedComboItemAgainSendsNothing) {
  SendMessage(Item(30), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
  SendMessage(Item(30), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
  EXPECT_TRUE(ChooseComboItem(Item(30), 1));
  // Counts as a success since the item is selected, but sends no CBN_SELCHANGE because nothing
  // changed. Index 2 is past the last item and fails.
  EXPECT_TRUE(ChooseComboItem(Item(30), 1));
  EXPECT_FALSE(ChooseComboItem(Item(30), 2));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, CBN_SELCHANGE);
  EXPECT_EQ(SendMessage(Item(30), CB_GETCURSEL, 0, 0), 1);
}

TEST_F(DialogInputTest, ATabChangeCanBeRefusedBeforeItHappens) {
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = "0";
  SendMessage(Item(40), TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  SendMessage(Item(40), TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
  // A nonzero answer to TCN_SELCHANGING refuses the change, so tab 0, selected when it was
  // inserted, stays current.
  notify_answer = 1;
  EXPECT_FALSE(ChooseTab(Item(40), 1));
  EXPECT_EQ(SendMessage(Item(40), TCM_GETCURSEL, 0, 0), 0);
  notify_answer = 0;
  // Drops what the refused attempt sent, so that the pair counted below belongs to the accepted
  // change alone.
  events.clear();
  EXPECT_TRUE(ChooseTab(Item(40), 1));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, TCN_SELCHANGING);
  EXPECT_EQ(events[1].code, TCN_SELCHANGE);
  EXPECT_EQ(SendMessage(Item(40), TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(DialogInputTest, LinksAreNumberedInTextOrderWithTheirAddresses) {
  const std::vector<LinkRun> runs = ParseLinkText(GetWindowTextW(Item(50)));
  // Plain text and links alternate: text, link 0, text, link 1. Plain runs have link -1, and tags
  // are recognised in either case, as the item's <A HREF> shows.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].link, -1);
  EXPECT_EQ(runs[1].text, L"マニュアル");
  EXPECT_EQ(runs[1].link, 0);
  EXPECT_EQ(runs[3].link, 1);
  EXPECT_EQ(runs[3].href, L"https://example.com/x");
  EXPECT_TRUE(ClickLink(Item(50), 1));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, NM_CLICK);
  EXPECT_EQ(events[0].position, 1);
  EXPECT_EQ(last_url, "https://example.com/x");
  // Links are numbered from 0, so 2 is past the last of the two.
  EXPECT_FALSE(ClickLink(Item(50), 2));
  // An unclosed link runs to the end; a stray closing tag is text.
  EXPECT_EQ(ParseLinkText(L"<a>open").back().link, 0);
  EXPECT_EQ(ParseLinkText(L"x</a>").front().text, L"x</a>");
  // A tag that is never completed is plain text too.
  EXPECT_EQ(ParseLinkText(L"see <a href=").front().text, L"see <a href=");
}

TEST_F(DialogInputTest, TrackbarMovesAreClampedAndReportedWithTheirCode) {
  SendMessage(Item(60), TBM_SETRANGE, 0, MAKELPARAM(0, 4));
  EXPECT_TRUE(MoveTrackbar(Item(60), 9, TB_THUMBTRACK));
  EXPECT_TRUE(MoveTrackbar(Item(60), 2, TB_ENDTRACK));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].message, WM_HSCROLL);
  EXPECT_EQ(events[0].code, TB_THUMBTRACK);
  // The position reported is the clamped one: 9 becomes 4, the top of the range.
  EXPECT_EQ(events[0].position, 4);
  EXPECT_EQ(events[1].code, TB_ENDTRACK);
  // TB_ENDTRACK carries no position, so a handler has to ask the trackbar for it with TBM_GETPOS,
  // which gives 2.
  EXPECT_EQ(events[1].position, 0);
  EXPECT_EQ(SendMessage(Item(60), TBM_GETPOS, 0, 0), 2);
}

TEST_F(DialogInputTest, UpArrowMovesTowardsTheHighEndEvenWhenItIsTheLowerNumber) {
  // Range 999 .. -999: the up arrow lowers the number.
  SendMessage(Item(71), UDM_SETRANGE32, 999, -999);
  SetDlgItemTextA(dialog, 70, "15");  // typed by the user: the arrow starts from it
  // Setting the edit's text from the program sends EN_CHANGE, which would otherwise stand before
  // the UDN_DELTAPOS expected first.
  events.clear();
  // The high end is -999, so a step towards it is -1 and 15 becomes 14. The down arrow then brings
  // it back to 15.
  EXPECT_TRUE(StepUpDown(Item(71), true));
  EXPECT_EQ(GetDlgItemTextA(dialog, 70), "14");
  EXPECT_TRUE(StepUpDown(Item(71), false));
  EXPECT_EQ(SendMessage(Item(71), UDM_GETPOS32, 0, 0), 15);
  // A lower bound is enough: the checks below need only the first event, the request that comes
  // before the number changes.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0].code, UDN_DELTAPOS);
  EXPECT_EQ(events[0].position, -1);
  // Refusing the step keeps the number.
  notify_answer = 1;
  EXPECT_FALSE(StepUpDown(Item(71), true));
  EXPECT_EQ(GetDlgItemTextA(dialog, 70), "15");
}

TEST_F(DialogInputTest, TypingFollowsTheEditsRules) {
  DialogControl* edit = Item(70);
  // The limit counts code page 932 bytes, not characters, and a character is never split to fill
  // it.
  SendMessage(edit, EM_LIMITTEXT, 4, 0);
  EXPECT_TRUE(EditText(edit, L"日本語"));  // 6 bytes: only two characters fit
  EXPECT_EQ(GetWindowTextW(edit), L"日本");
  SetControlStyle(edit, GetControlStyle(edit) | ES_NUMBER);
  // Letters are dropped before the limit applies. Cutting "1a2b3" to four bytes first would lose
  // the 3 and leave "12".
  EXPECT_TRUE(EditText(edit, L"1a2b3"));
  EXPECT_EQ(GetWindowTextW(edit), L"123");
  events.clear();
  EXPECT_TRUE(EditText(edit, L"123"));
  EXPECT_TRUE(events.empty());  // unchanged text: no notification
  // Read-only stops the user's typing, and the text stays as it was.
  SendMessage(edit, EM_SETREADONLY, 1, 0);
  EXPECT_FALSE(EditText(edit, L"9"));
  EXPECT_EQ(GetWindowTextW(edit), L"123");
}

TEST_F(DialogInputTest, OnlySplitButtonsHaveAnArrow) {
  // The arrow depends on the BS_SPLITBUTTON style, which item 80 has and the default button lacks.
  // It is reported through WM_NOTIFY, so the id comes from the notification header.
  EXPECT_TRUE(ClickSplitArrow(Item(80)));
  EXPECT_FALSE(ClickSplitArrow(Item(1)));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, BCN_DROPDOWN);
  EXPECT_EQ(events[0].id, 80);
}

}  // namespace
