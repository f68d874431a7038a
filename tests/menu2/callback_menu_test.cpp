// The callback menu model: opening, items, layout on the screen, activation, and menus that
// delete themselves from their callbacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/menu2/callback_menu_fixture.h"

namespace menu2_test {
namespace {

// Tests the menu's own state without going through input events, by calling `Open`, `Layout`,
// `Activate` and `MoveCursor` directly. Opening sends code 0 and can be refused; adding items then
// sets the content size, from which the layout derives the inner and outer rectangles. Activation
// tells the old menu with 21 and the new one with 22, and cursor changes arrive as 14. Callbacks
// may delete their menu, so the calls must cope with it vanishing.
class CallbackMenuModelTest : public CallbackMenuTest {};

TEST_F(CallbackMenuModelTest, OpenAddsItemsRowsAndCentresTheWindow) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 3);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(log.events.front(), std::make_pair(0, intptr_t{0}));
  EXPECT_EQ(menu->edge_x, 16);
  EXPECT_EQ(menu->corner_y, 16);
  // Three rows of 30.
  EXPECT_EQ(menu->content_height, 90);
  EXPECT_GT(menu->content_width, 0);
  EXPECT_EQ(menu->inner_rect.left, (kWidth - menu->content_width) / 2);
  EXPECT_EQ(menu->inner_rect.top, (kHeight - 90) / 2);
  EXPECT_EQ(menu->outer_rect.left, menu->inner_rect.left - 16);
  EXPECT_EQ(menu->frame[0], menu2::OldFrameTextures()[0]);
  // -1 names the cursor's item, which is item 0 in a fresh menu.
  EXPECT_EQ(menu->GetItem(-1), menu->GetItem(0));
  EXPECT_THROW(menu->GetItem(3), std::out_of_range);
  EXPECT_STREQ(menu->GetItem(2)->text, "item2");
  EXPECT_FALSE(CMenu::AllClosed());
  menu->flags |= CMenu::kClosed;
  EXPECT_TRUE(CMenu::AllClosed());
}

TEST_F(CallbackMenuModelTest, WindowWiderThanTheScreenStartsAtTheLeftEdge) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 1);
  menu->view_width = 400;
  menu->Layout();
  // The window is held at the screen's left edge, so the content starts after the 16 pixel frame.
  EXPECT_EQ(menu->inner_rect.left, 16);
  EXPECT_EQ(menu->outer_rect.left, 0);
}

TEST_F(CallbackMenuModelTest, TwoLineItemMakesTallerRows) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 0);
  CMenuItem item;
  item.text = "one\ntwo";
  menu->AddItem(item);
  TextSize size;
  // The end pointer is exclusive: 3 + 1 + 3 characters.
  menu->font->GetTextExtent(&size, "one\ntwo", "one\ntwo" + 7, 0, nullptr, nullptr);
  EXPECT_EQ(menu->line_height, static_cast<int>(2.8 * size.cy));
  EXPECT_EQ(menu->max_lines, 2);
}

TEST_F(CallbackMenuModelTest, SetMenuFrameRemakesTheFontAndMeasuresTheItemsAgain) {
  CallbackLog log;
  CMenu* menu = OpenMenu(log, 2);
  ASSERT_NE(menu->font, nullptr);
  ASSERT_EQ(menu->font_desc.logFont.lfHeight, 25);
  D3DFont::SDescription frame = MenuFontDesc();
  frame.logFont.lfHeight = 40;
  SetMenuFrame(menu, frame);
  ASSERT_NE(menu->font, nullptr);
  EXPECT_EQ(menu->font_desc.logFont.lfHeight, 40);
  // A font height may be stored as negative, which in Windows means character height, so the sign
  // is dropped.
  EXPECT_EQ(std::abs(menu->font->shared->description.logFont.lfHeight), 40);
  TextSize size;
  menu->font->GetTextExtent(&size, "item1", "item1" + 5, 0, nullptr, nullptr);
  EXPECT_EQ(menu->GetItem(1)->extent.right, size.cx);
  // The width is compared with item1 alone, so item0 must not measure wider.
  EXPECT_EQ(menu->content_width, size.cx);
  EXPECT_EQ(menu->inner_rect.left, (kWidth - size.cx) / 2);  // laid out again
  EXPECT_EQ(MenuFontDesc().logFont.lfHeight, 25);  // the default stays
}

TEST_F(CallbackMenuModelTest, OpenRefusedByTheCallbackDeletesTheMenu) {
  CallbackLog log;
  log.on[0] = [](CMenu*, intptr_t) { return 1; };
  // `Open` takes ownership even when it fails: a non-zero answer to code 0 deletes the menu, and
  // the caller must not touch it again.
  EXPECT_EQ(CMenu::Open(new CMenu, 0, 30, RecordCallback, reinterpret_cast<intptr_t>(&log), 0),
            nullptr);
  EXPECT_TRUE(CMenu::List().empty());
  EXPECT_EQ(log.events.back().first, 20);
  EXPECT_EQ(CMenu::Open(nullptr, 0, 30, nullptr, 0, 0), nullptr);
}

TEST_F(CallbackMenuModelTest, ActivationNotifiesBothMenusAndDestroyingTheCurrentActivatesTheNewest) {
  CallbackLog a_log, b_log, c_log, d_log;
  CMenu* a = OpenMenu(a_log, 2);
  CMenu* b = OpenMenu(b_log, 2);
  CMenu* c = OpenMenu(c_log, 2, CMenu::kInactive);
  CMenu* d = OpenMenu(d_log, 2);
  CMenu::Activate(a);
  a_log.events.clear();
  CMenu::Activate(d);
  // The old menu learns its successor's address first, then that it has no current row.
  EXPECT_EQ(a_log.events, (std::vector<std::pair<int, intptr_t>>{
                              {21, reinterpret_cast<intptr_t>(d)}, {14, -1}}));
  EXPECT_EQ(d_log.Codes({22, 14}), (std::vector<int>{22, 14}));
  delete d;
  // c is newer than b but inactive.
  EXPECT_EQ(CMenu::Current(), b);
  // With b gone, a is the newest menu left that may become active.
  delete b;
  EXPECT_EQ(CMenu::Current(), a);
  (void)c;
}

TEST_F(CallbackMenuModelTest, MoveCursorWrapsOverAndAvoidsUnselectableItems) {
  CallbackLog log;
  CMenu* wrap = OpenMenu(log, 3, CMenu::kWrap, {0, CMenuItem::kNotSelectable, 0});
  // Row 1 is skipped, so one step goes from 0 to 2; the next wraps to 0, and a step back wraps to
  // 2.
  MoveCursor(wrap, 1);
  EXPECT_EQ(wrap->cursor, 2);
  MoveCursor(wrap, 1);
  EXPECT_EQ(wrap->cursor, 0);
  MoveCursor(wrap, -1);
  EXPECT_EQ(wrap->cursor, 2);
  // The cursor arrived at row 2 twice, and each arrival was reported once.
  EXPECT_EQ(log.Count(14, 2), 2);

  CallbackLog plain_log;
  CMenu* plain = OpenMenu(plain_log, 3, 0, {0, 0, CMenuItem::kNotSelectable});
  MoveCursor(plain, 1);
  EXPECT_EQ(plain->cursor, 1);
  // Row 2 cannot be selected and there is no wrapping, so the search turns round and ends on row 1
  // again.
  MoveCursor(plain, 1);
  EXPECT_EQ(plain->cursor, 1) << "reverses off the trailing unselectable item";

  CallbackLog none_log;
  CMenu* none = OpenMenu(none_log, 2, 0, {CMenuItem::kNotSelectable, CMenuItem::kNotSelectable});
  EXPECT_EQ(MoveCursor(none, 1), 1);  // ends without looping for ever

  plain->flags |= CMenu::kInactive;
  // An inactive menu refuses the move and returns 0.
  EXPECT_EQ(MoveCursor(plain, -1), 0);
}

TEST_F(CallbackMenuModelTest, MenuDeletedByItsCursorCallbackIsNotTouchedAgain) {
  CallbackLog log;
  log.on[14] = [](CMenu* menu, intptr_t) {
    delete menu;
    return 0;
  };
  CMenu* menu = OpenMenu(log, 3, CMenu::kMovePointer);
  // The move still returns 1 although the menu was deleted inside it, so callers cannot take 1 to
  // mean that the menu is alive.
  EXPECT_EQ(MoveCursor(menu, 1), 1);
  EXPECT_TRUE(CMenu::List().empty());
}

}  // namespace
}  // namespace menu2_test
