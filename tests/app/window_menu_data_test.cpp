/*
 * Loads the menu and accelerator resources and checks their shape: item counts, captions and
 * command ids at chosen positions. A loaded menu goes into a holder that destroys it at the end of
 * the test, and the submenu handles taken from it are only borrowed. Captions are read through one
 * helper, by position or by command id. Accelerators are checked as a plain table first, then
 * through the loaded handle.
 */
#include "app/window/menu_data.h"

#include <gtest/gtest.h>

#include <string>

#include "app/window/main_menu.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "platform/win/virtual_keys.h"

namespace win = platform::win;

namespace {

// Owns the top-level menu handle. Destroying a menu also destroys its submenus, so handles from
// GetSubMenu must not be destroyed separately or used after the holder is gone.
struct MenuHolder {
  explicit MenuHolder(win::HMENU handle) : menu(handle) {}
  ~MenuHolder() { win::DestroyMenu(menu); }
  win::HMENU menu;
};

// The flags decide how item is read: as a zero-based position with MF_BYPOSITION, or as a command
// id searched for through the submenus with MF_BYCOMMAND.
std::string Text(win::HMENU menu, win::UINT item, win::UINT flags) {
  std::string text;
  win::GetMenuStringA(menu, item, flags, &text);
  return text;
}

}  // namespace

TEST(WindowMenuData, TheMainMenuHasItsFourDropDownsAndTheFilePositions) {
  MenuHolder holder(LoadMenuResource(kMainMenuResource));
  win::HMENU bar = holder.menu;
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(win::GetMenuItemCount(bar), 4);
  EXPECT_EQ(Text(bar, 0, win::MF_BYPOSITION), "ファイル(&F)");
  EXPECT_EQ(Text(bar, 3, win::MF_BYPOSITION), "ヘルプ(&H)");
  win::HMENU file = win::GetSubMenu(bar, 0);
  // The count covers all nine positions, but only 0, 1, 3, 4, 6 and 8 are examined below.
  ASSERT_EQ(win::GetMenuItemCount(file), 9);
  EXPECT_EQ(Text(file, 0, win::MF_BYPOSITION), "ロード(&L)");
  EXPECT_EQ(Text(file, 1, win::MF_BYPOSITION), "セーブ(&S)");
  EXPECT_EQ(win::GetMenuItemID(file, 3), command::kQuickLoad);
  EXPECT_EQ(win::GetMenuItemID(file, 4), command::kQuickSave);
  EXPECT_EQ(win::GetMenuItemID(file, 6), command::kReturnToTitle);
  EXPECT_EQ(win::GetMenuItemID(file, 8), command::kQuit);
  // The ampersand marks the mnemonic key, and the tab separates the caption from the shortcut
  // text.
  EXPECT_EQ(Text(file, 8, win::MF_BYPOSITION), "終了(&X)\tAlt+F4");
}

TEST(WindowMenuData, SlotMenusHoldTenGroupsOfTen) {
  MenuHolder holder(LoadMenuResource(kMainMenuResource));
  win::HMENU load = win::GetSubMenu(win::GetSubMenu(holder.menu, 0), 0);
  ASSERT_EQ(win::GetMenuItemCount(load), 12);  // ten groups, Auto and "中断"
  win::HMENU tenth = win::GetSubMenu(load, 9);
  // A mnemonic is one character, so group ten marks its 0 and leaves the 1 key to the first group.
  EXPECT_EQ(Text(load, 9, win::MF_BYPOSITION), "ロード項目 1&0");
  EXPECT_EQ(Text(load, 0, win::MF_BYPOSITION), "ロード項目 &1");
  ASSERT_EQ(win::GetMenuItemCount(tenth), 10);
  // Load ids are 40200 plus the slot number: group 9, entry 0 is slot 90, hence 40290. The Auto
  // group continues at slot 100, hence 40300.
  EXPECT_EQ(win::GetMenuItemID(tenth, 0), 40290u);
  EXPECT_EQ(Text(tenth, 9, win::MF_BYPOSITION), "99");
  win::HMENU autoSlots = win::GetSubMenu(load, 10);
  EXPECT_EQ(Text(load, 10, win::MF_BYPOSITION), "ロード項目 &Auto");
  EXPECT_EQ(win::GetMenuItemID(autoSlots, 0), 40300u);
  EXPECT_EQ(Text(autoSlots, 9, win::MF_BYPOSITION), "109");
  EXPECT_EQ(win::GetMenuItemID(load, 11), command::kLoadSuspended);
  win::HMENU save = win::GetSubMenu(win::GetSubMenu(holder.menu, 0), 1);
  ASSERT_EQ(win::GetMenuItemCount(save), 10);
  // Save ids count from 40400 in the same way: group 4, entry 5 is slot 45, hence 40445.
  EXPECT_EQ(win::GetMenuItemID(win::GetSubMenu(save, 4), 5), 40445u);
  EXPECT_EQ(Text(win::GetSubMenu(save, 4), 5, win::MF_BYPOSITION), "45");
}

TEST(WindowMenuData, FixUpNamesTheSitesAfterTheMakerAndTheProduct) {
  MenuHolder holder(LoadMenuResource(kMainMenuResource));
  FixUpMainMenu(holder.menu);
  // The fix-up removes these two commands altogether, so looking them up by id must fail, not
  // merely report a grey item.
  EXPECT_EQ(win::GetMenuState(holder.menu, command::kDownloadShop, win::MF_BYCOMMAND), win::kMenuItemNotFound);
  EXPECT_EQ(win::GetMenuState(holder.menu, command::kAppendPage, win::MF_BYCOMMAND), win::kMenuItemNotFound);
  EXPECT_EQ(Text(holder.menu, command::kMakerSite, win::MF_BYCOMMAND),
            std::string(GetCompanyName()) + "へ移動(&O)");
  EXPECT_EQ(Text(holder.menu, command::kProductPage, win::MF_BYCOMMAND),
            std::string(GetProductName()) + "のページへ移動(&P)");
  win::HMENU sites = win::GetSubMenu(win::GetSubMenu(holder.menu, 3), 0);
  EXPECT_EQ(win::GetMenuItemCount(sites), 6);
}

TEST(WindowMenuData, TheDisguiseMenus) {
  MenuHolder notepad(LoadMenuResource(kNotepadMenuResource));
  ASSERT_EQ(win::GetMenuItemCount(notepad.menu), 5);
  EXPECT_EQ(win::GetMenuItemID(win::GetSubMenu(notepad.menu, 0), 0), command::kQuit);
  EXPECT_EQ(Text(notepad.menu, command::kDisguiseRestore, win::MF_BYCOMMAND), "元に戻す(&R)\tF1");
  MenuHolder tray(LoadMenuResource(kTrayMenuResource));
  win::HMENU popup = win::GetSubMenu(tray.menu, 0);
  EXPECT_EQ(win::GetMenuItemID(popup, 0), command::kTrayRestore);
  EXPECT_EQ(win::GetMenuItemID(popup, 1), command::kTrayQuit);
  // An unknown resource id yields null, so there is no menu to hold or destroy.
  EXPECT_EQ(LoadMenuResource(999), nullptr);
}

TEST(WindowMenuData, AcceleratorTables) {
  const std::vector<win::ACCEL> main = AcceleratorResourceTable(kMainAcceleratorResource);
  ASSERT_EQ(main.size(), 15u);
  // Modifiers are compared exactly, not as a mask. F4 alone (41018) and Alt+F4 (41003) share a
  // key, and a looser test could return the wrong one.
  auto find = [&](uint8_t modifiers, uint16_t key) -> int {
    for (const win::ACCEL& entry : main) {
      if (entry.key == key && entry.fVirt == (win::FVIRTKEY | modifiers)) return entry.cmd;
    }
    return -1;
  };
  EXPECT_EQ(find(0, win::VK_F5), 41019);
  EXPECT_EQ(find(win::FALT, win::VK_F4), 41003);
  EXPECT_EQ(find(0, win::VK_F4), 41018);
  EXPECT_EQ(find(win::FALT, win::VK_RETURN), 41004);
  EXPECT_EQ(find(win::FSHIFT, 'I'), 41016);
  EXPECT_EQ(find(win::FCONTROL, win::VK_F12), 41006);
  EXPECT_EQ(find(0, win::VK_F10), 41014);
  const std::vector<win::ACCEL> disguise = AcceleratorResourceTable(kDisguiseAcceleratorResource);
  ASSERT_EQ(disguise.size(), 1u);
  EXPECT_EQ(disguise[0].cmd, 41027);
  // Loading the same table twice must give the same handle, so callers share it instead of each
  // getting a new one.
  EXPECT_EQ(LoadAcceleratorResource(kMainAcceleratorResource), LoadAcceleratorResource(kMainAcceleratorResource));
  EXPECT_EQ(LoadAcceleratorResource(5), nullptr);
}
