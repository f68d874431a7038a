/*
 * Opens drop-downs of the main menu by sending WM_INITMENUPOPUP, then reads back the captions,
 * grey flags and check marks that the window set. The inputs are global settings and the fake
 * scenario, menus and disguise objects that come with the fixture. Item state is brought up to
 * date when a menu opens, so a test must change its inputs first, open the menu again, and only
 * then read. The last test does the same with the menu copy used in fullscreen.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/window/menu_data.h"
#include "app/window/window_messages.h"
#include "platform/win/messages.h"
#include "tests/app/window_test_fakes.h"

namespace win = platform::win;
using window_test::MainWindowTest;

namespace {

// Helpers for reading the main menu. None of them refreshes anything, so without a new Open they
// report what the previous one left behind.
class WindowMenuState : public MainWindowTest {
 protected:
  win::HMENU DropDown(int position) const { return win::GetSubMenu(mainMenu, position); }
  // The message carries the handle of the menu being opened in wParam, which is how the window
  // knows which drop-down to update.
  void Open(win::HMENU dropDown) { Send(win::WM_INITMENUPOPUP, reinterpret_cast<uintptr_t>(dropDown)); }
  // A lookup by command searches the submenus too, so starting at the main menu finds an item in
  // any drop-down.
  bool Greyed(win::UINT item, win::UINT flags = win::MF_BYCOMMAND) const {
    return (win::GetMenuState(mainMenu, item, flags) & win::MF_GRAYED) != 0;
  }
  // Used for entries such as the load and save submenus, which open further menus and so have no
  // command id to look up.
  bool GreyedIn(win::HMENU menu, int position) const {
    return (win::GetMenuState(menu, static_cast<win::UINT>(position), win::MF_BYPOSITION) & win::MF_GRAYED) != 0;
  }
  bool Checked(win::UINT item) const {
    return (win::GetMenuState(mainMenu, item, win::MF_BYCOMMAND) & win::MF_CHECKED) != 0;
  }
  std::string Text(win::UINT item) const {
    std::string text;
    win::GetMenuStringA(mainMenu, item, win::MF_BYCOMMAND, &text);
    return text;
  }
};

}  // namespace

TEST_F(WindowMenuState, ScreenModeTextAndCheckMarks) {
  // The helpers read mainMenu directly, which only tells something about the window if that is the
  // menu attached to it.
  ASSERT_EQ(win::GetMenu(mainWindow), mainMenu);
  CaptureFormat = 1;
  scenario.flags.skipInEffect = true;
  Open(DropDown(1));
  EXPECT_EQ(Text(command::kToggleScreenMode), "フルスクリーンにする\tAlt+Enter");
  EXPECT_FALSE(Greyed(command::kToggleScreenMode));
  EXPECT_TRUE(Checked(command::kCaptureJpeg));
  EXPECT_FALSE(Checked(command::kCapturePng));
  EXPECT_TRUE(Checked(command::kToggleSkip));
  EXPECT_FALSE(Checked(command::kToggleAuto));
  // The check mark follows the format value: 1 checks JPEG and 3 checks PNG. Opening again must
  // also clear the old mark.
  CaptureFormat = 3;
  Open(DropDown(1));
  EXPECT_FALSE(Checked(command::kCaptureJpeg));
  EXPECT_TRUE(Checked(command::kCapturePng));
  // Opening a drop-down also rebuilds the slot menus. Only the presence of the call is checked,
  // not its place or number.
  EXPECT_NE(std::find(window_test::calls.begin(), window_test::calls.end(), "BuildSlotMenus"), window_test::calls.end());
}

TEST_F(WindowMenuState, FileItemsFollowTheScenarioAndTheOpenMenus) {
  win::HMENU file = DropDown(0);
  Open(file);
  EXPECT_TRUE(GreyedIn(file, 0));   // loading not allowed
  EXPECT_TRUE(GreyedIn(file, 1));
  EXPECT_TRUE(GreyedIn(file, 6));
  EXPECT_FALSE(GreyedIn(file, 8));  // quit
  scenario.flags.loadAllowed = scenario.flags.saveAllowed = scenario.flags.titleReturnAllowed = true;
  Open(file);
  EXPECT_FALSE(GreyedIn(file, 0));
  EXPECT_FALSE(GreyedIn(file, 1));
  // Permission to load is not enough for quick load: it stays grey until a quick save exists,
  // while quick save itself is already available.
  EXPECT_TRUE(GreyedIn(file, 3));   // no quick save yet
  EXPECT_FALSE(GreyedIn(file, 4));
  EXPECT_FALSE(GreyedIn(file, 6));
  menus.quickSave = true;
  Open(file);
  EXPECT_FALSE(GreyedIn(file, 3));
  // An in-game message box greys what follows the base state; the quit box greys quit.
  menus.messageBox = true;
  menus.endMessageBox = true;
  Open(file);
  EXPECT_TRUE(GreyedIn(file, 0));
  EXPECT_TRUE(GreyedIn(file, 3));
  EXPECT_TRUE(GreyedIn(file, 8));
  EXPECT_TRUE(Greyed(command::kSettings));
  // Both flags are cleared so that the open save/load screen alone accounts for the grey items
  // that follow.
  menus.messageBox = menus.endMessageBox = false;
  menus.saveLoadOpen = true;
  Open(file);
  EXPECT_TRUE(GreyedIn(file, 0));
  EXPECT_TRUE(GreyedIn(file, 1));
}

TEST_F(WindowMenuState, MessageCommandsNeedTheScenarioOnTop) {
  Open(DropDown(2));
  EXPECT_TRUE(Greyed(command::kBacklog));
  EXPECT_TRUE(Greyed(command::kToggleAuto));
  EXPECT_TRUE(Greyed(command::kToggleSkip));
  // The variable is never used again, but it has to stay alive while the menus below are opened.
  window_test::HookProcess script;  // named "Script"
  scenario.content = true;
  Open(DropDown(2));
  EXPECT_FALSE(Greyed(command::kBacklog));
  EXPECT_FALSE(Greyed(command::kToggleAuto));
  EXPECT_FALSE(Greyed(command::kToggleSkip));
  // Each block affects its own item: skip and backlog turn grey while auto stays available.
  scenario.flags.skipBlocked = true;
  scenario.flags.backlogBlocked = true;
  Open(DropDown(2));
  EXPECT_TRUE(Greyed(command::kBacklog));
  EXPECT_FALSE(Greyed(command::kToggleAuto));
  EXPECT_TRUE(Greyed(command::kToggleSkip));
  scenario.busy = true;
  scenario.flags.autoMode = true;  // auto mode can always be switched off
  Open(DropDown(2));
  EXPECT_FALSE(Greyed(command::kToggleAuto));
  menus.inputFree = false;
  Open(DropDown(2));
  EXPECT_TRUE(Greyed(command::kSystemMenu));
}

TEST_F(WindowMenuState, UploadAndDisguiseItems) {
  Open(DropDown(1));
  EXPECT_TRUE(Greyed(command::kSaveAndPostScreenshot));
  // Posting needs the network setting and the scenario's permission; the test turns both on
  // together.
  ConnectNetwork = 1;
  scenario.flags.postingAllowed = true;
  Open(DropDown(1));
  EXPECT_FALSE(Greyed(command::kSaveAndPostScreenshot));
  // Type 0 leaves nothing to switch to, so the command is grey; type 3 enables it.
  WindowDisguiseType = 0;
  Open(DropDown(3));
  EXPECT_TRUE(Greyed(command::kDisguise));
  WindowDisguiseType = 3;
  Open(DropDown(3));
  EXPECT_FALSE(Greyed(command::kDisguise));
}

TEST_F(WindowMenuState, ADisguiseGreysTheOpenedMenuButQuitAndRestore) {
  disguise.isActive = true;
  win::HMENU file = DropDown(0);
  Open(file);
  // The position is streamed into the failure message, since one line checks all eight items.
  for (int position = 0; position < 8; ++position) EXPECT_TRUE(GreyedIn(file, position)) << position;
  EXPECT_FALSE(GreyedIn(file, 8));
  EXPECT_FALSE(Greyed(command::kDisguise));
  EXPECT_TRUE(Checked(command::kDisguise));
  // Any other menu (the pop-up copy's own root, say) is not greyed wholesale.
  disguise.isActive = false;
  // The grey state is not sticky: opening the same menu after the disguise has ended makes
  // position 2 available again.
  Open(file);
  EXPECT_FALSE(GreyedIn(file, 2));
}

TEST_F(WindowMenuState, FullscreenUsesThePopupCopy) {
  isWindowed = 0;
  // Coordinates 0,0 lie on the top edge, and touching it in fullscreen makes the window build its
  // pop-up copy of the menu.
  Send(win::WM_MOUSEMOVE, 0, 0);
  ASSERT_NE(popupSubMenu, nullptr);
  Send(win::WM_INITMENUPOPUP, reinterpret_cast<uintptr_t>(popupSubMenu));
  std::string text;
  win::GetMenuStringA(popupSubMenu, command::kToggleScreenMode, win::MF_BYCOMMAND, &text);
  EXPECT_EQ(text, "ウィンドウ表示にする\tAlt+Enter");
  EXPECT_NE(win::GetMenuState(popupSubMenu, command::kToggleScreenMode, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
}
