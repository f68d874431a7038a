/*
 * Checks how the main window is created, placed and moved between windowed and fullscreen, using a
 * fake display whose calls are logged. ApplyWindowMode arranges the window, with 0 for windowed, 1
 * for fullscreen and 2 for the rectangle in gameMonitorRect; SwitchDisplayMode also resets the
 * device and so needs one that is present. The "WindowRect" setting links placing and saving: a
 * windowed window takes its corner from it, and saving writes the current rectangle back. A window
 * already exists when a test begins.
 */
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include "app/window/window_messages.h"
#include "platform/win/display.h"
#include "platform/win/instance_lock.h"
#include "platform/win/menu_bar.h"
#include "platform/win/messages.h"
#include "tests/app/window_test_fakes.h"

namespace win = platform::win;
using window_test::calls;
using window_test::MainWindowTest;

namespace {

using Calls = std::vector<std::string>;

class MainWindow : public MainWindowTest {
 protected:
  // The rectangle is only 10 by 10, so a window that keeps the screen size shows that just the
  // corner is taken from the setting.
  static void StoreCorner(int left, int top) {
    const WindowRectRecord record{left, top, left + 10, top + 10};
    WriteSettingBinary(&record, sizeof record, kMainSettingsKey, "WindowRect");
  }
  static WindowRectRecord Stored() {
    WindowRectRecord record{};
    uint32_t size = 0;
    ReadSettingBinary(kMainSettingsKey, "WindowRect", &record, sizeof record, &size);
    EXPECT_EQ(size, sizeof record);
    return record;
  }
  static win::RECT Placed() {
    win::RECT rect;
    win::GetWindowRect(mainWindow, &rect);
    return rect;
  }
  int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
  int screenHeight = win::GetSystemMetrics(win::SM_CYSCREEN);
};

}  // namespace

TEST_F(MainWindow, ASecondCopyCreatesNoWindow) {
  // The fixture's own window and lock have to go first, or otherCopy could not acquire the lock.
  win::DestroyWindow(mainWindow);
  mainWindow = nullptr;
  ReleaseSingleInstance();
  win::InstanceLock otherCopy;
  ASSERT_TRUE(otherCopy.acquire(SingleInstanceLockPath()));
  EXPECT_EQ(CreateMainWindow(), nullptr);
  EXPECT_EQ(mainWindow, nullptr);
  otherCopy.release();
  // With the lock free again creation works, so the lock alone stood in the way.
  EXPECT_NE(CreateMainWindow(), nullptr);
}

TEST_F(MainWindow, ANewWindowIsCentredAndSized) {
  const win::RECT rect = Placed();
  EXPECT_EQ(rect.right - rect.left, ScreenWidth);
  EXPECT_EQ(rect.bottom - rect.top, ScreenHeight);
  // Half of the free space lies on each side: a 640 wide window on a 1920 wide screen starts at
  // 640.
  EXPECT_EQ(rect.left, (screenWidth - ScreenWidth) / 2);
  EXPECT_EQ(rect.top, (screenHeight - ScreenHeight) / 2);
  EXPECT_EQ(win::GetWindowStyle(mainWindow) & ~win::WS_VISIBLE, kWindowedStyle);
  EXPECT_EQ(win::GetMenu(mainWindow), mainMenu);
  EXPECT_EQ(win::GetWindowTextA(mainWindow), GetFileDescription());
  // The windowed mode wrote the rectangle it chose.
  const WindowRectRecord stored = Stored();
  EXPECT_EQ(stored.left, rect.left);
  EXPECT_EQ(stored.bottom, rect.bottom);
}

TEST_F(MainWindow, AStoredRectangleFarOutsideTheScreenIsClampedBackInside) {
  // Left is too small and top too large; the second corner swaps this, so both limits are tried on
  // both axes, once through ApplyWindowMode and once through RestoreWindowPosition. Here -40000
  // becomes 0 and 90000 becomes screenHeight - ScreenHeight.
  StoreCorner(-40000, 90000);
  ApplyWindowMode(0);
  win::RECT rect = Placed();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, screenHeight - ScreenHeight);
  StoreCorner(50000, -3);
  RestoreWindowPosition();
  rect = Placed();
  EXPECT_EQ(rect.left, screenWidth - ScreenWidth);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right - rect.left, ScreenWidth);  // the size stays
}

TEST_F(MainWindow, SavingTheRectangleNeedsAVisibleRestoredWindowedWindow) {
  // The corner 1, 2 acts as a marker that stays until a save really writes.
  StoreCorner(1, 2);
  SaveWindowRect();  // not initialised yet
  EXPECT_EQ(Stored().left, 1);
  windowInitialised = 1;
  // A minimised window has no useful rectangle, and storing it would lose the position to come
  // back to.
  win::ShowWindow(mainWindow, win::SW_SHOWMINIMIZED);
  SaveWindowRect();
  EXPECT_EQ(Stored().left, 1);
  win::ShowWindow(mainWindow, win::SW_RESTORE);
  SaveWindowRect();
  EXPECT_EQ(Stored().left, Placed().left);
}

TEST_F(MainWindow, FullscreenModesTakeTheMonitorAndDropTheMenu) {
  display.windowed = false;
  ApplyWindowMode(1);
  EXPECT_EQ(isWindowed, 0);
  EXPECT_EQ(win::GetMenu(mainWindow), nullptr);
  EXPECT_EQ(win::GetWindowStyle(mainWindow) & kFullscreenStyle, kFullscreenStyle);
  EXPECT_NE(win::GetWindowExStyle(mainWindow) & win::WS_EX_TOPMOST, 0u);
  win::RECT rect = Placed();
  EXPECT_EQ(rect.left, display.adapterMonitor.left);
  EXPECT_EQ(rect.right - rect.left, ScreenWidth);
  // Mode 2 is never windowed, whatever the setting.
  display.windowed = true;
  // Mode 2 fills this rectangle, 1000 by 700, where mode 1 kept ScreenWidth and took its left edge
  // from the adapter's monitor.
  gameMonitorRect = {0, 0, 1000, 700};
  ApplyWindowMode(2);
  EXPECT_EQ(isWindowed, 0);
  rect = Placed();
  EXPECT_EQ(rect.right, 1000);
  EXPECT_EQ(rect.bottom, 700);
  ApplyWindowMode(0);
  EXPECT_EQ(isWindowed, 1);
  EXPECT_EQ(win::GetMenu(mainWindow), mainMenu);
  EXPECT_EQ(win::GetWindowExStyle(mainWindow) & win::WS_EX_TOPMOST, 0u);
}

TEST_F(MainWindow, SwitchingNeedsADeviceThatIsNotLost) {
  EXPECT_FALSE(SwitchDisplayMode(1));
  EXPECT_EQ(isWindowed, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(MainWindow, AFailedSwitchToFullscreenLeavesARequestForTheNextFrame) {
  display.device = true;
  display.resetSucceeds = false;
  EXPECT_FALSE(SwitchDisplayMode(1));
  EXPECT_EQ(displayModeRequest, 1);  // the next frame goes back to windowed
  EXPECT_TRUE(display.windowed);     // the setting is restored
  // Input is released before the reset is tried.
  EXPECT_EQ(calls.front(), "SetAcquire 7 off");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Reset 640x360"), calls.end());
  displayModeRequest = 0;
  display.fullscreen = true;
  display.windowed = false;
  EXPECT_FALSE(SwitchDisplayMode(0));
  // A failed switch the other way leaves -1. The request was cleared above, so this value comes
  // from the second call.
  EXPECT_EQ(displayModeRequest, -1);
}

TEST_F(MainWindow, ASuccessfulSwitchReappliesDialogModeAndReacquiresInput) {
  display.device = true;
  window_test::HookProcess process;
  ASSERT_TRUE(SwitchDisplayMode(1));
  EXPECT_EQ(isWindowed, 0);
  EXPECT_FALSE(display.windowed);
  EXPECT_EQ(dialogBoxDepth, 0);
  EXPECT_EQ(paused, 0);
  // The message is queued, so it is looked for only once Flush has delivered it.
  Flush();
  EXPECT_NE(std::find(process.seen.begin(), process.seen.end(), kReacquireInputMessage), process.seen.end());
  // Back to windowed through the toggle.
  calls.clear();
  RequestDisplayModeToggle();
  EXPECT_EQ(isWindowed, 1);
  EXPECT_TRUE(display.windowed);
  // Mode 2 only while the device is fullscreen: otherwise it becomes 0.
  ASSERT_TRUE(SwitchDisplayMode(2));
  // The call reports success even though the request ran as mode 0.
  EXPECT_EQ(isWindowed, 1);
}

TEST_F(MainWindow, AnAltEnterIsIgnoredWhileDisguised) {
  // With a device present the switch could go ahead, so the disguise alone explains why nothing
  // happens.
  display.device = true;
  disguise.isActive = true;
  Send(win::WM_COMMAND, command::kToggleScreenMode);
  EXPECT_EQ(isWindowed, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(MainWindow, ThePlacementOnTheAdapterMonitorResetsTheDeviceOnlyWhenItMoves) {
  display.device = true;
  display.fullscreen = true;
  display.adapterMonitor = {0, 0, 1024, 768};
  // The window is put exactly at the monitor's corner, so no reset is due; from 30, 40 exactly one
  // follows.
  win::SetWindowPos(mainWindow, win::InsertAfter::Top, 0, 0, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
  PlaceOnAdapterMonitor();
  EXPECT_TRUE(calls.empty());
  display.adapterMonitor = {0, 0, 1024, 768};
  win::SetWindowPos(mainWindow, win::InsertAfter::Top, 30, 40, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
  PlaceOnAdapterMonitor();
  EXPECT_EQ(calls, Calls{"ResetCurrent"});
  EXPECT_EQ(Placed().left, 0);
  EXPECT_EQ(win::GetMenu(mainWindow), mainMenu);  // the menu state is put back
}

TEST_F(MainWindow, TheDefaultScreenSizeOnAnOrdinaryScreen) {
  int width = 0;
  int height = 0;
  GetDefaultScreenSize(&width, &height);
  if (screenWidth < 2560) {
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
  } else {
    EXPECT_GE(width, 2560);
  }
  EXPECT_FALSE(CanDisableDwmComposition());
}

TEST_F(MainWindow, WithAMenuBarTheWindowedWindowGrowsByTheBarAndItsClientAreaKeepsTheScreenSize) {
  constexpr int kBar = 20;
  win::SetMenuBarHeight(kBar);
  ApplyWindowMode(0);
  win::RECT rect = Placed();
  win::RECT client;
  win::GetClientRect(mainWindow, &client);
  EXPECT_EQ(rect.right - rect.left, ScreenWidth);
  // The bar is added to the height only: with a ScreenHeight of 360 the window is 380 high and its
  // client area 360.
  EXPECT_EQ(rect.bottom - rect.top, ScreenHeight + kBar);
  EXPECT_EQ(client.right, ScreenWidth);
  EXPECT_EQ(client.bottom, ScreenHeight);
  // A size set from outside comes back to the screen size with the bar.
  win::SetWindowPos(mainWindow, win::InsertAfter::Top, 0, 0, 300, 200, win::SWP_NOMOVE | win::SWP_NOZORDER);
  win::SendMessage(mainWindow, kFitWindowSizeMessage, 0, 0);
  rect = Placed();
  EXPECT_EQ(rect.bottom - rect.top, ScreenHeight + kBar);
  // Fullscreen has no bar: the client area is the whole window.
  display.windowed = false;
  ApplyWindowMode(1);
  rect = Placed();
  win::GetClientRect(mainWindow, &client);
  EXPECT_EQ(client.bottom, rect.bottom - rect.top);
  // The bar height is not tied to this window and would carry over into later tests.
  win::SetMenuBarHeight(0);
}
