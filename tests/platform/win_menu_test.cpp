/*
 * Loads menu trees from flat template arrays and checks what the menu calls report, change and
 * destroy. Most tests start from the same nine-item template, keep the returned bar in a holder
 * that destroys it at scope end, and walk down with GetSubMenu or let a command id be searched for
 * from the bar. Ownership runs down the tree: a sub-menu goes with the menu it hangs in unless it
 * was removed first. Position arguments count within one menu, while command ids reach through its
 * sub-menus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/menu.h"

namespace win = platform::win;
using win::HMENU;
using win::MenuTemplateItem;

namespace {

// File (Open 10, sub-menu Recent (One 21, Two 22), separator, Quit 11), then Help (About 30).
std::vector<MenuTemplateItem> Sample() {
  // Items are listed depth first. MF_POPUP opens a level whose items follow at once, and MF_END
  // marks the last item of its level. So "Two" closes Recent and the separator is back in File;
  // "&Quit" closes File. "&Help" is the bar's last item, yet its own list still follows, so the
  // template is complete only at "&About".
  return {
      {win::MF_POPUP, 0, "&File"},
      {0, 10, "&Open"},
      {win::MF_POPUP, 0, "&Recent"},
      {0, 21, "One"},
      {win::MF_END, 22, "Two"},
      {win::MF_SEPARATOR, 0, ""},
      {win::MF_END, 11, "&Quit\tAlt+F4"},
      {win::MF_POPUP | win::MF_END, 0, "&Help"},
      {win::MF_END | win::MF_GRAYED, 30, "&About"},
  };
}

// A failed ASSERT returns from the test early, so the destructor is what frees the menu on that
// path too. Attached sub-menus are destroyed with it and need no holder of their own.
struct MenuHolder {
  explicit MenuHolder(HMENU handle) : menu(handle) {}
  ~MenuHolder() { win::DestroyMenu(menu); }
  HMENU menu;
};

}  // namespace

TEST(WinMenu, TemplatesNestByPopupAndEndMarks) {
  const std::vector<MenuTemplateItem> items = Sample();
  MenuHolder holder(win::LoadMenuIndirect(items.data(), items.size(), true));
  HMENU bar = holder.menu;
  ASSERT_NE(bar, nullptr);
  // Only File and Help count here; nested items belong to the counts of their own menus.
  ASSERT_EQ(win::GetMenuItemCount(bar), 2);
  HMENU file = win::GetSubMenu(bar, 0);
  ASSERT_EQ(win::GetMenuItemCount(file), 4);
  EXPECT_EQ(win::GetMenuItemID(file, 0), 10u);
  EXPECT_EQ(win::GetMenuItemID(file, 1), win::kMenuItemNotFound);  // a sub-menu
  EXPECT_EQ(win::GetMenuState(file, 2, win::MF_BYPOSITION) & win::MF_SEPARATOR, win::MF_SEPARATOR);
  EXPECT_EQ(win::GetMenuItemID(file, 3), 11u);
  EXPECT_EQ(win::GetMenuItemCount(win::GetSubMenu(file, 1)), 2);
  // A sub-menu's state carries its item count in bits 8-15.
  EXPECT_EQ(win::GetMenuState(file, 1, win::MF_BYPOSITION), win::MF_POPUP | (2u << 8));
  // The search starts at the bar and finds About inside Help. The template gave it MF_END |
  // MF_GRAYED, so the end mark is not part of the reported state.
  EXPECT_EQ(win::GetMenuState(bar, 30, win::MF_BYCOMMAND), win::MF_GRAYED);
  std::string text;
  // The tab and the shortcut text after it are stored as plain item text and come back unchanged.
  ASSERT_TRUE(win::GetMenuStringA(bar, 11, win::MF_BYCOMMAND, &text));
  EXPECT_EQ(text, "&Quit\tAlt+F4");
  HMENU holderOf = nullptr;
  int position = -1;
  // The search returns the menu that directly holds the command, not the bar it started from, and
  // a zero-based position in that menu: "Two" is second in Recent, hence 1.
  ASSERT_TRUE(win::FindMenuCommand(bar, 22, &holderOf, &position));
  EXPECT_EQ(holderOf, win::GetSubMenu(file, 1));
  EXPECT_EQ(position, 1);
}

TEST(WinMenu, MalformedTemplatesAreRefused) {
  // In the third template A is the bar's last item and B is the first item inside A. The end mark
  // on "x" closes B only, so A is still waiting for its last item when the array runs out.
  const std::vector<std::vector<MenuTemplateItem>> bad = {
      {{win::MF_POPUP, 0, "Open"}, {0, 1, "never closed"}},                      // sub-menu left open
      {{win::MF_END, 1, "last"}, {0, 2, "after the end"}},                        // items after the end
      {{win::MF_POPUP | win::MF_END, 0, "A"}, {win::MF_POPUP, 0, "B"}, {win::MF_END, 3, "x"}},
  };
  for (const auto& items : bad) {
    EXPECT_EQ(win::LoadMenuIndirect(items.data(), items.size(), true), nullptr);
  }
}

TEST(WinMenu, CheckAndEnableReportThePreviousState) {
  const std::vector<MenuTemplateItem> items = Sample();
  MenuHolder holder(win::LoadMenuIndirect(items.data(), items.size(), true));
  HMENU bar = holder.menu;
  // The return value is the state before the call: 0 for the unchecked item, then MF_CHECKED when
  // the next call clears it.
  EXPECT_EQ(win::CheckMenuItem(bar, 21, win::MF_BYCOMMAND | win::MF_CHECKED), 0);
  EXPECT_EQ(win::CheckMenuItem(bar, 21, win::MF_BYCOMMAND | win::MF_UNCHECKED), static_cast<int>(win::MF_CHECKED));
  EXPECT_EQ(win::EnableMenuItem(bar, 30, win::MF_BYCOMMAND | win::MF_ENABLED), static_cast<int>(win::MF_GRAYED));
  EXPECT_EQ(win::EnableMenuItem(bar, 30, win::MF_BYCOMMAND | win::MF_GRAYED), 0);
  // A missing item gives -1, which keeps it apart from 0, the answer for an item that was enabled
  // before.
  EXPECT_EQ(win::EnableMenuItem(bar, 999, win::MF_BYCOMMAND | win::MF_GRAYED), -1);
  // Positions are not searched for in sub-menus: the bar has two items, so position 5 does not
  // exist.
  EXPECT_EQ(win::CheckMenuItem(bar, 5, win::MF_BYPOSITION), -1);
  // Position 1 of the bar is the Help sub-menu itself.
  EXPECT_EQ(win::EnableMenuItem(bar, 1, win::MF_BYPOSITION | win::MF_GRAYED), 0);
  // Masked because the state of a sub-menu item also carries MF_POPUP and its item count.
  EXPECT_NE(win::GetMenuState(bar, 1, win::MF_BYPOSITION) & win::MF_GRAYED, 0u);
  HMENU file = win::GetSubMenu(bar, 0);
  // The last argument says how the number is read: false takes 11 as a command id, true takes 0 as
  // a position, which is Open. The getter answers with the command id in both cases.
  ASSERT_TRUE(win::SetMenuDefaultItem(file, 11, false));
  EXPECT_EQ(win::GetMenuDefaultItem(file), 11u);
  ASSERT_TRUE(win::SetMenuDefaultItem(file, 0, true));
  EXPECT_EQ(win::GetMenuDefaultItem(file), 10u);
  // A menu has one default item at a time, so choosing Open took the mark from Quit.
  EXPECT_EQ(win::GetMenuState(file, 11, win::MF_BYCOMMAND) & win::MF_DEFAULT, 0u);
}

TEST(WinMenu, ModifyKeepsTheItemWhereItWasAndResetsItsState) {
  const std::vector<MenuTemplateItem> items = Sample();
  MenuHolder holder(win::LoadMenuIndirect(items.data(), items.size(), true));
  HMENU bar = holder.menu;
  // Checked first so that the later state of 0 shows that the replacement dropped the mark, rather
  // than that there was none.
  win::CheckMenuItem(bar, 10, win::MF_BYCOMMAND | win::MF_CHECKED);
  // The command is looked up from the bar, but the item is replaced where it lives, at position 0
  // of File.
  ASSERT_TRUE(win::ModifyMenuA(bar, 10, win::MF_BYCOMMAND | win::MF_STRING, 10, "Open &again"));
  HMENU file = win::GetSubMenu(bar, 0);
  EXPECT_EQ(win::GetMenuItemID(file, 0), 10u);
  std::string text;
  win::GetMenuStringA(file, 0, win::MF_BYPOSITION, &text);
  EXPECT_EQ(text, "Open &again");
  EXPECT_EQ(win::GetMenuState(file, 0, win::MF_BYPOSITION), 0u);
  EXPECT_FALSE(win::ModifyMenuA(bar, 999, win::MF_BYCOMMAND, 999, "x"));
}

TEST(WinMenu, ItemInfoSetsOnlyTheNamedPartsAndTheBitmapStaysUntilTheItemIsReplaced) {
  const std::vector<MenuTemplateItem> items = Sample();
  MenuHolder holder(win::LoadMenuIndirect(items.data(), items.size(), true));
  HMENU bar = holder.menu;
  win::MenuItemInfo info;
  // The mask decides which fields are written. The text is filled in without MIIM_STRING, so the
  // item must keep its old caption.
  info.mask = win::MIIM_BITMAP;
  info.bitmap = win::MenuItemBitmap::kPopupClose;
  info.text = "ignored";
  ASSERT_TRUE(win::SetMenuItemInfoA(bar, 11, false, info));
  EXPECT_EQ(win::GetMenuItemBitmap(bar, 11, win::MF_BYCOMMAND), win::MenuItemBitmap::kPopupClose);
  std::string text;
  win::GetMenuStringA(bar, 11, win::MF_BYCOMMAND, &text);
  EXPECT_EQ(text, "&Quit\tAlt+F4");

  info.mask = win::MIIM_STATE | win::MIIM_STRING;
  info.state = win::MFS_GRAYED | win::MFS_DEFAULT;
  info.text = "&Exit";
  // Position 3 of File is the same Quit item that the bar finds as command 11, so both ways of
  // addressing it are covered.
  ASSERT_TRUE(win::SetMenuItemInfoA(win::GetSubMenu(bar, 0), 3, true, info));
  // MFS_GRAYED reads back as two flags, MF_GRAYED and MF_DISABLED.
  EXPECT_EQ(win::GetMenuState(bar, 11, win::MF_BYCOMMAND), win::MF_GRAYED | win::MF_DISABLED | win::MF_DEFAULT);
  win::GetMenuStringA(bar, 11, win::MF_BYCOMMAND, &text);
  EXPECT_EQ(text, "&Exit");
  EXPECT_EQ(win::GetMenuItemBitmap(bar, 11, win::MF_BYCOMMAND), win::MenuItemBitmap::kPopupClose);

  // ModifyMenuA replaces the whole item, unlike the masked call, so the bitmap falls back to
  // kNone.
  ASSERT_TRUE(win::ModifyMenuA(bar, 11, win::MF_BYCOMMAND | win::MF_STRING, 11, "&Quit"));
  EXPECT_EQ(win::GetMenuItemBitmap(bar, 11, win::MF_BYCOMMAND), win::MenuItemBitmap::kNone);
  EXPECT_FALSE(win::SetMenuItemInfoA(bar, 999, false, info));
  EXPECT_FALSE(win::SetMenuItemInfoA(win::GetSubMenu(bar, 0), 9, true, info));
}

TEST(WinMenu, RemoveHandsASubMenuBackAndDeleteDestroysIt) {
  const std::vector<MenuTemplateItem> items = Sample();
  MenuHolder holder(win::LoadMenuIndirect(items.data(), items.size(), true));
  HMENU bar = holder.menu;
  HMENU file = win::GetSubMenu(bar, 0);
  HMENU recent = win::GetSubMenu(file, 1);
  // RemoveMenu only detaches. Until it is appended again, recent has no holder and would not be
  // destroyed along with the bar.
  ASSERT_TRUE(win::RemoveMenu(file, 1, win::MF_BYPOSITION));
  EXPECT_TRUE(win::IsMenu(recent));
  EXPECT_EQ(win::GetMenuItemCount(file), 3);
  // The handed-back menu may be put somewhere else, but not into itself.
  EXPECT_FALSE(win::AppendMenuA(recent, win::MF_POPUP, reinterpret_cast<uintptr_t>(recent), "self"));
  // File is down to three items, so the menu lands at position 3, which the DeleteMenu call below
  // relies on.
  ASSERT_TRUE(win::AppendMenuA(file, win::MF_POPUP, reinterpret_cast<uintptr_t>(recent), "&Recent"));
  // Recent already hangs in File, and a menu can have only one holder; two would both destroy it.
  EXPECT_FALSE(win::AppendMenuA(bar, win::MF_POPUP, reinterpret_cast<uintptr_t>(recent), "twice"));
  ASSERT_TRUE(win::DeleteMenu(file, 3, win::MF_BYPOSITION));
  EXPECT_FALSE(win::IsMenu(recent));
  // Commands are found through the sub-menus.
  ASSERT_TRUE(win::DeleteMenu(bar, 30, win::MF_BYCOMMAND));
  // About was the only item in Help. The emptied sub-menu stays in the bar and counts 0, which
  // differs from the -1 of a dead handle.
  EXPECT_EQ(win::GetMenuItemCount(win::GetSubMenu(bar, 1)), 0);
}

TEST(WinMenu, DestroyingAMenuDestroysItsSubMenusAndLeavesItsHolder) {
  const std::vector<MenuTemplateItem> items = Sample();
  // No MenuHolder here, because the test destroys the bar itself and then checks that a second
  // call is refused.
  HMENU bar = win::LoadMenuIndirect(items.data(), items.size(), true);
  HMENU file = win::GetSubMenu(bar, 0);
  HMENU recent = win::GetSubMenu(file, 1);
  ASSERT_TRUE(win::DestroyMenu(file));
  EXPECT_FALSE(win::IsMenu(recent));
  EXPECT_EQ(win::GetMenuItemCount(bar), 1);  // the holder no longer names it
  ASSERT_TRUE(win::DestroyMenu(bar));
  EXPECT_FALSE(win::DestroyMenu(bar));
  EXPECT_EQ(win::GetMenuItemCount(bar), -1);
}

TEST(WinMenu, PopupMenusNeedAPresenter) {
  HMENU popup = win::CreatePopupMenu();
  win::AppendMenuA(popup, win::MF_STRING, 5, "Five");
  EXPECT_EQ(win::TrackPopupMenu(popup, win::TPM_RETURNCMD, 0, 0, nullptr), 0u);
  // The presenter takes the place of the user's choice: with TPM_RETURNCMD, the 5 it returns comes
  // back as the chosen command. Without one, the call returned 0.
  win::SetPopupMenuPresenter([](HMENU, win::UINT, int, int, HWND) -> win::UINT { return 5; });
  EXPECT_EQ(win::TrackPopupMenu(popup, win::TPM_RETURNCMD, 0, 0, nullptr), 5u);
  // The presenter is not tied to one menu, so it is cleared to keep it from answering in later
  // tests.
  win::SetPopupMenuPresenter(nullptr);
  win::DestroyMenu(popup);
}
