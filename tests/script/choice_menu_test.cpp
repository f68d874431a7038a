// Choice menus: the item prefixes, shortcut keys (with the keypad twin of a digit), deciding,
// cancelling (refused unless allowed), and the replay of recorded answers in a fast-forward.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/virtual_keys.h"
#include "menu2/callback_menu_links.h"
#include "tests/script/choice_fixture.h"

namespace {

using choice_test::ChoiceTest;
namespace pw = platform::win;

const char* const kNoTexts[kMaxChoiceTexts] = {""};

// Opens the pending menu with no further texts and answers it.
CMenu* OpenPending(int select_number = 3, int cancel_allowed = 0, int initial = 0) {
  // The pointer is read before the call, so the result does not depend on what OpenChoiceMenu
  // leaves in pending. It is null when no item was added.
  CMenu* menu = g_ChoiceMenu.pending;
  OpenChoiceMenu(select_number, cancel_allowed, initial, kNoTexts);
  return menu;
}

TEST_F(ChoiceTest, PrefixesSetFlagsColourShownTextAndShortcuts) {
  // Shown texts are padded with a space on both sides. "&" takes the next character as the key and
  // shows it in brackets: "&yYes" gives " Yes(y) " and the upper-case code 'Y'. "&-" hides the
  // brackets. A "+" after "&" sets no flag, while a leading one sets 4. Prefixes combine, as in
  // "*&3Three".
  struct Row {
    const char* text;
    const char* shown;
    int flags;
    uint32_t colour;
    std::vector<int> keys;
  } rows[] = {
      {"Plain", " Plain ", 0, 0xFFFFFFFF, {}},
      {"*Locked", " Locked ", 8, 0xFF0090FF, {}},
      {"@Seen", " Seen ", 0x10, 0xFF0090FF, {}},
      {"+Centred", " Centred ", 4, 0xFFFFFFFF, {}},
      {"&yYes", " Yes(y) ", 0, 0xFFFFFFFF, {'Y'}},
      {"&+bBack", " Back(b) ", 0, 0xFFFFFFFF, {'B'}},
      {"&-nNo", " No ", 0, 0xFFFFFFFF, {'N'}},
      {"&2Two", " Two(2) ", 0, 0xFFFFFFFF, {'2', pw::VK_NUMPAD0 + 2}},
      {"*&3Three", " Three(3) ", 8, 0xFF0090FF, {'3', pw::VK_NUMPAD0 + 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    AddChoiceItem(row.text, 7, "");
    CSelectMenu* menu = g_ChoiceMenu.pending;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 1);
    const CMenuItem* item = menu->GetItem(0);
    EXPECT_STREQ(item->text, row.shown);
    EXPECT_EQ(item->flags, row.flags);
    EXPECT_EQ(item->colour, row.colour);
    EXPECT_EQ(item->reserved, 7);
    std::vector<int> keys;
    // Items without a shortcut may leave this null, which counts as an empty key list.
    if (menu->shortcuts) {
      for (const auto& [key, entry] : *menu->shortcuts) {
        keys.push_back(key);
        EXPECT_EQ(entry.item, 0);
      }
    }
    EXPECT_EQ(keys, row.keys);
    // Without this the next row would join the same menu, and the item count of 1 and index 0
    // would no longer hold.
    DiscardChoiceMenu();
  }
}

TEST_F(ChoiceTest, AnEmptyTextAfterThePrefixesDiscardsThePendingMenu) {
  AddChoiceItem("First", 0, "");
  CMenu* menu = g_ChoiceMenu.pending;
  // The "!" is taken as a prefix and leaves no text, which throws away the whole pending menu,
  // "First" included.
  AddChoiceItem("!", 1, "");
  EXPECT_EQ(g_ChoiceMenu.pending, nullptr);
  // The old pointer serves as a value to look up and is not dereferenced here.
  EXPECT_FALSE(CMenu::IsListed(menu));
}

TEST_F(ChoiceTest, DecidingSetsResultAndCodeRecordsTheAnswerAndWritesTheBacklog) {
  AddChoiceItem("Stay", 10, "");
  AddChoiceItem("Leave", 20, "tag");
  CMenu* menu = OpenPending();
  ASSERT_TRUE(CMenu::IsListed(menu));
  EXPECT_EQ(ChoiceOpen, 1);
  EXPECT_EQ(save_points, 1);
  EXPECT_STREQ(menu->GetItem(1)->tip_text, "tag");
  menu->cursor = 1;
  // Event 1 decides. Result becomes the item's index, 1, and Code the number given to
  // AddChoiceItem, 20; the same pair goes into ChoiceRecord for a later replay.
  EXPECT_EQ(menu->Notify(1, 1), 1);
  EXPECT_FALSE(CMenu::IsListed(menu));
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), 20);
  ASSERT_EQ(ChoiceRecord.size(), 1u);
  EXPECT_EQ(ChoiceRecord[0].result, 1);
  EXPECT_EQ(ChoiceRecord[0].code, 20);
  // The log takes the shown text with its padding, not the text passed in.
  EXPECT_EQ(Backlog(), (std::vector<std::string>{"選択: Leave |"}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"se001"}));
  EXPECT_EQ(ChoiceOpen, 0);
  EXPECT_EQ(choices_closed, 1);
}

TEST_F(ChoiceTest, ANewMenuTakesTheDefaultFrameAtTheMessageFontSizeAndTheRequestedColour) {
  // The fixture's Reset does not touch g_MessageArea, so the test keeps the height and puts it
  // back itself.
  const int saved = g_MessageArea.char_height;
  g_MessageArea.char_height = 32;
  SetChoiceMenuColour(0xFF203040u);
  AddChoiceItem("One", 0, "");
  CSelectMenu* menu = g_ChoiceMenu.pending;
  ASSERT_NE(menu, nullptr);
  D3DFont::SDescription expected = MenuFontDesc();
  expected.logFont.lfHeight = 32;
  EXPECT_EQ(std::memcmp(&menu->font_desc, &expected, sizeof expected), 0);
  EXPECT_EQ(menu->line_height, 38);  // trunc(32 x 1.2)
  EXPECT_EQ(menu->frame_colour, 0xFF203040u);
  // The shared default still has its own height, so the menu changed a copy of the description.
  EXPECT_EQ(MenuFontDesc().logFont.lfHeight, 25);
  g_MessageArea.char_height = saved;
}

TEST_F(ChoiceTest, AnItemWiderThanTheScreenKeepsTheMenuOnIt) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "長";
  AddChoiceItem(text.c_str(), 4, "");
  CSelectMenu* menu = g_ChoiceMenu.pending;
  ASSERT_NE(menu, nullptr);
  // The width is set by hand, 300 x 26 = 7800 pixels, and the layout is then run again on it.
  menu->content_width = 300 * 26;  // as the item measures with the message font
  LayoutChoiceMenu();
  const platform::win::RECT limits = menu2::ScreenLimits();
  // The checks hold the top left corner to the limits and say nothing of the far edges, which a
  // menu this wide cannot keep inside.
  EXPECT_GE(menu->outer_rect.left, limits.left) << menu->outer_rect.left;
  EXPECT_GE(menu->outer_rect.top, limits.top) << menu->outer_rect.top;
  EXPECT_LT(menu->outer_rect.left, limits.right) << menu->outer_rect.left;
  EXPECT_LT(menu->outer_rect.top, limits.bottom) << menu->outer_rect.top;
}

TEST_F(ChoiceTest, ItemsThatCannotBeChosenDrawTheirIconsGrey) {
  AddChoiceItem("Plain", 0, "");
  AddChoiceItem("*Locked", 1, "");
  AddChoiceItem("@Seen", 2, "");
  CSelectMenu* menu = g_ChoiceMenu.pending;
  ASSERT_NE(menu, nullptr);
  if (menu->font == nullptr) menu->font = new D3DFont;  // no device here to make the real one
  // Together with 8 from "*" and 0x10 from "@", this covers the three flags that turn the icon
  // grey.
  menu->GetItem(0)->flags |= 0x1;  // the remaining bit that refuses a choice
  AddChoiceItem("Free", 3, "");
  const struct {
    int index;
    bool by_pointer;  // the item named by pointer, else by index only
    bool grey;
  } cases[] = {{0, true, true}, {1, true, true}, {2, false, true}, {3, true, false}, {1, false, true}, {3, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // The 0x800 bit starts as the opposite of what is expected, so the event has to write it
    // either way. A grey item goes from 0x10007 to 0x10800 and a free one from 0x10807 to 0x10000.
    // The low bits must be cleared and 0x10000 kept.
    menu->font->flags = 0x10000u | 0x7u | (c.grey ? 0u : 0x800u);
    CMenuItemDrawInfo info{};
    info.index = c.index;
    // With no item pointer the event has to find the item through its index, and the answer must
    // be the same.
    info.item = c.by_pointer ? menu->GetItem(c.index) : nullptr;
    EXPECT_EQ(ChoiceMenuEvent(menu, 16, reinterpret_cast<intptr_t>(&info), 0), 0);  // the text is still drawn
    EXPECT_EQ(menu->font->flags, 0x10000u | (c.grey ? 0x800u : 0u));
  }
  // Event 18 clears the grey bit and the low bits, 0x10805 to 0x10000, so the grey of one item
  // does not stay on the font.
  menu->font->flags = 0x10000u | 0x800u | 0x5u;
  EXPECT_EQ(ChoiceMenuEvent(menu, 18, 0, 0), 0);
  EXPECT_EQ(menu->font->flags, 0x10000u);
}

TEST_F(ChoiceTest, CancelIsRefusedUnlessTheSelectAllowedIt) {
  const char* texts[kMaxChoiceTexts] = {"A", "B", ""};
  OpenChoiceMenu(0, 0, 0, texts);
  CMenu* menu = CMenu::Current();
  ASSERT_NE(menu, nullptr);
  // A known value shows that the refused cancel leaves Result alone.
  SetScriptVar("Result", 5);
  EXPECT_EQ(menu->Notify(2, 0), 0);
  EXPECT_TRUE(CMenu::IsListed(menu));
  EXPECT_EQ(GetScriptVar("Result"), 5);
  EXPECT_TRUE(ChoiceRecord.empty());
  // The refused menu is still listed, so it is deleted before the second one is opened and fetched
  // through Current.
  delete menu;

  OpenChoiceMenu(0, 1, 0, texts);
  menu = CMenu::Current();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Notify(2, 0), 1);
  EXPECT_FALSE(CMenu::IsListed(menu));
  // A cancel that is allowed counts as an answer: -1 goes to Result and Code and is recorded like
  // a decision.
  EXPECT_EQ(GetScriptVar("Result"), -1);
  EXPECT_EQ(GetScriptVar("Code"), -1);
  ASSERT_EQ(ChoiceRecord.size(), 1u);
  EXPECT_EQ(ChoiceRecord[0].result, -1);
  EXPECT_EQ(Backlog(), (std::vector<std::string>{"選択:キャンセル|"}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"se002"}));
}

TEST_F(ChoiceTest, ShortcutsWaitForAFreshPressAndAnswerToTheKeypadDigit) {
  AddChoiceItem("&1One", 100, "");
  AddChoiceItem("&2Two", 200, "");
  AddChoiceItem("*&3Locked", 300, "");
  // A key already down when the menu opens must not answer it, so the first poll with event 17
  // returns 0.
  pw::SetAsyncKeyDown('2', true);  // held while the menu opens
  CMenu* menu = OpenPending();
  ASSERT_TRUE(CMenu::IsListed(menu));
  EXPECT_EQ(menu->Notify(17, 0), 0);
  pw::SetAsyncKeyDown('3', true);  // the locked item cannot be chosen
  EXPECT_EQ(menu->Notify(17, 0), 0);
  EXPECT_EQ(menu->Notify(17, 0), 0);
  ASSERT_TRUE(CMenu::IsListed(menu));
  pw::SetAsyncKeyDown('2', false);
  // This poll sees '2' up before the keypad key goes down. The keypad 2 then chooses item 1 with
  // code 200, although '3' is still held.
  EXPECT_EQ(menu->Notify(17, 0), 0);
  pw::SetAsyncKeyDown(pw::VK_NUMPAD0 + 2, true);
  EXPECT_EQ(menu->Notify(17, 0), 1);
  EXPECT_FALSE(CMenu::IsListed(menu));
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), 200);
}

TEST_F(ChoiceTest, TheInitialIndexWinsOverTheMarkedDefaultAndZeroKeepsTheDefault) {
  for (int initial : {0, 2}) {
    AddChoiceItem("A", 0, "");
    AddChoiceItem("!B", 1, "");
    AddChoiceItem("C", 2, "");
    CMenu* menu = OpenPending(0, 0, initial);
    ASSERT_TRUE(CMenu::IsListed(menu));
    // An initial index of 0 counts as none given, so the "!" item at index 1 keeps the cursor; 2
    // overrides it.
    EXPECT_EQ(menu->cursor, initial == 0 ? 1 : 2);
    delete menu;
  }
}

TEST_F(ChoiceTest, SelectTextsStopAtTheFirstEmptyAndADollarNamesTheFocusCallback) {
  const char* texts[kMaxChoiceTexts] = {"$OnFocus", "North", "South", "", "Lost"};
  OpenChoiceMenu(4, 0, 0, texts);
  CMenu* menu = CMenu::Current();
  ASSERT_NE(menu, nullptr);
  // The "$" text takes no place among the items, so North is item 0 and South item 1, and the
  // item's index serves as its code. "Lost" comes after the end of the texts and is not added.
  ASSERT_EQ(menu->ItemCount(), 2);
  EXPECT_STREQ(menu->GetItem(0)->text, " North ");
  EXPECT_EQ(menu->GetItem(1)->reserved, 1);
  EXPECT_EQ(g_ChoiceMenu.focus_callback, "OnFocus");
  EXPECT_EQ(g_ChoiceMenu.select_number, 4);
}

TEST_F(ChoiceTest, AFastForwardReplaysRecordedAnswersThenLogsWhenTheyRunOut) {
  ChoiceRecord = {{1, 11}, {0, 5}};
  ChoiceReplayIndex = 0;
  g_ScenarioModes.restoring = true;
  // While answers are being replayed, adding an item builds no menu.
  AddChoiceItem("ignored", 0, "");
  EXPECT_EQ(g_ChoiceMenu.pending, nullptr);
  const char* texts[kMaxChoiceTexts] = {"A", "B", ""};
  OpenChoiceMenu(6, 0, 0, texts);
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), 11);
  OpenChoiceMenu(7, 0, 0, texts);
  EXPECT_EQ(GetScriptVar("Code"), 5);
  // The two recorded answers are used up. Result and Code keep the last pair, 0 and 5, the index
  // still moves on to 3, and the log names the select number.
  OpenChoiceMenu(8, 0, 0, texts);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  EXPECT_EQ(GetScriptVar("Code"), 5);
  EXPECT_EQ(ChoiceReplayIndex, 3u);
  EXPECT_TRUE(CMenu::List().empty());
  EXPECT_NE(LogText().find("Script Loading Error. select(8)"), std::string::npos);
}

TEST_F(ChoiceTest, ASkipToTheNextChoiceStopsThereAndShowsTheMenu) {
  g_ScenarioModes.restoring = true;
  // One choice remains until the stop, so the first one met is where the fast-forward ends. Adding
  // its first item already triggers this, before the menu is opened.
  UntilNextStop = 1;
  AddChoiceItem("A", 0, "");
  EXPECT_EQ(StopReached, 1);
  ASSERT_NE(g_ChoiceMenu.pending, nullptr);
  CMenu* menu = OpenPending();
  EXPECT_TRUE(CMenu::IsListed(menu));
  // The choice is shown to the player, so no recorded answer is used up.
  EXPECT_EQ(ChoiceReplayIndex, 0u);
}

}  // namespace
