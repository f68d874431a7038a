/*
 * Creates the game's window, moves it between windowed, fullscreen and borderless display, and
 * stores its position in the settings. CreateMainWindow comes first, since the other steps work on
 * mainWindow. SwitchDisplayMode drives a change: it sets the windowed setting, lets
 * ApplyWindowMode restyle and place the window from it, then resets the device and corrects the
 * position. The stored corner feeds creation, windowed placement and restoring, each with its own
 * clamping function. Questions about the device go through the installed display service.
 */
#include "app/window/main_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/window/default_screen_size.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_menu.h"
#include "app/window/menu_data.h"
#include "app/settings/settings.h"
#include "app/system/single_instance.h"
#include "app/window/window_messages.h"
#include "app/window/window_placement.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "platform/win/cursor.h"
#include "platform/win/display.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "vlib/log.h"

using namespace platform::win;

HWND mainWindow = nullptr;
uint8_t isWindowed = 1;
RECT gameMonitorRect;

namespace {

constexpr int kAllInputDevices = 7;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

RECT PrimaryScreenRect() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The monitor's rectangle, or the primary screen's when the monitor cannot be asked.
RECT MonitorRect(HMONITOR monitor) {
  MONITORINFO info;
  if (monitor && GetMonitorInfo(monitor, &info)) return info.rcMonitor;
  return PrimaryScreenRect();
}

RECT AdapterMonitorRect() {
  RECT rect;
  if (Services().display->adapter_monitor_rect(&rect)) return rect;
  return PrimaryScreenRect();
}

// "WindowRect" as stored now (16 bytes exactly, or nothing).
SavedWindowCorner StoredWindowCorner() {
  WindowRectRecord record{};
  uint32_t size = 0;
  // A record of any other length counts as nothing stored, so a truncated value cannot supply a
  // corner.
  if (!ReadSettingBinary(kMainSettingsKey, "WindowRect", &record, sizeof record, &size) || size != sizeof record) {
    return {};
  }
  return {true, record.left, record.top};
}

void StoreWindowRect(const RECT& rect) {
  const WindowRectRecord record{rect.left, rect.top, rect.right, rect.bottom};
  WindowRect = record;
  WindowRectStored = true;
  WriteSettingBinary(&record, sizeof record, kMainSettingsKey, "WindowRect");
}

}  // namespace

HWND CreateMainWindow() {
  // The lock comes before any menu or window is made, so a second copy leaves without showing
  // anything.
  if (!AcquireSingleInstance()) return nullptr;
  mainMenu = LoadMenuResource(kMainMenuResource);
  FixUpMainMenu(mainMenu);
  RegisterClassExA({CS_DBLCLKS, MainWndProc, kMainWindowClassName});

  const RECT monitor = MonitorRect(MonitorFromRect(RECT{}, MONITOR_DEFAULTTONEAREST));
  RECT frame{0, 0, ScreenWidth, ScreenHeight};
  // Measured without a menu, as the window is created without one; ApplyWindowMode measures again
  // with the menu bar included.
  AdjustWindowRectForDpi(frame, kWindowedStyle, false, kWindowedExStyle, 96);
  const int width = Width(frame);
  const int height = Height(frame);
  const POINT preferred = PreferredWindowPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                                  width, height, StoredWindowCorner());
  const POINT at = ClampNewWindow(preferred, width, height, monitor);

  HWND window = CreateWindowExA(kWindowedExStyle, kMainWindowClassName, GetFileDescription(), kWindowedStyle,
                                at.x, at.y, width, height, nullptr, nullptr);
  if (!window) {
    LogPrintf("%s", GetLastWindowError().c_str());
    return nullptr;
  }
  mainWindow = window;
  gameMonitorRect = Fullscreen ? AdapterMonitorRect() : MonitorRect(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
  ShowWindow(window, SW_SHOW);
  SetCursor(SystemCursor::None);
  return window;
}

void ApplyWindowMode(int mode) {
  DisplayService& display = *Services().display;
  // Mode 2 is borderless whatever the setting says. Modes 0 and 1 follow the setting and not the
  // number, so SwitchDisplayMode has to change the setting before it calls this.
  isWindowed = (mode != 2 && display.windowed_setting()) ? 1 : 0;
  const UINT style = isWindowed ? kWindowedStyle : kFullscreenStyle;
  const UINT exStyle = isWindowed ? kWindowedExStyle : kFullscreenExStyle;
  SetWindowStyle(mainWindow, style);
  SetWindowExStyle(mainWindow, exStyle);
  SetMenu(mainWindow, isWindowed ? mainMenu : nullptr);

  RECT rect;
  if (isWindowed) {
    RECT frame{0, 0, ScreenWidth, ScreenHeight};
    AdjustWindowRectForWindow(frame, style, true, exStyle);
    const int width = Width(frame);
    const int height = Height(frame);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const POINT at = ClampWindowedMode(
        PreferredWindowPosition(screenWidth, screenHeight, width, height, StoredWindowCorner()), width, height,
        screenWidth, screenHeight);
    rect = {at.x, at.y, at.x + width, at.y + height};
    // Stored at once, so that RestoreWindowPosition, which reads the stored corner, finds this
    // one.
    StoreWindowRect(rect);
  } else if (mode == 2) {
    rect = gameMonitorRect;
  } else {
    const RECT adapter = AdapterMonitorRect();
    // The window takes the back buffer's size at the adapter's corner: 1280 x 720 on a monitor
    // starting at (1920, 0) gives 1920, 0, 3200, 720.
    rect = {adapter.left, adapter.top, adapter.left + ScreenWidth, adapter.top + ScreenHeight};
  }

  // A window leaves the display's fullscreen mode before it is placed; entering the exclusive
  // mode is the device's part (its reset with a fullscreen presentation), and mode 2 is a
  // borderless window over the whole monitor.
  if (isWindowed) SetWindowFullscreen(mainWindow, FullscreenMode::Windowed, 0, 0, 0);
  // The topmost state is set in a call of its own, because the placement below passes SWP_NOZORDER
  // and so ignores its insert-after argument.
  SetWindowPos(mainWindow, isWindowed ? InsertAfter::NoTopMost : InsertAfter::TopMost, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // SWP_FRAMECHANGED makes the styles set above take effect on the window's frame.
  SetWindowPos(mainWindow, InsertAfter::Top, rect.left, rect.top, Width(rect), Height(rect),
               SWP_NOZORDER | SWP_FRAMECHANGED);
  ShowWindow(mainWindow, SW_SHOWNORMAL);
  SetForegroundWindow(mainWindow);
  display.load_present_settings();
  if (mode == 2 && !isWindowed) {
    SetWindowPos(mainWindow, InsertAfter::Top, rect.left, rect.top, Width(rect), Height(rect), SWP_NOZORDER);
  }
}

bool SwitchDisplayMode(int mode) {
  const WindowServices& services = Services();
  DisplayService& display = *services.display;
  // Mode 2 is granted only when the device is already fullscreen; otherwise the request becomes a
  // switch to windowed.
  if (mode == 2 && !(display.device_exists() && display.device_fullscreen())) mode = 0;
  if (!display.application_exists() || !display.device_exists()) return false;
  if (display.device_fullscreen() && GetMenu(mainWindow)) {
    services.cursor->show_device_cursor(true, false);
    SetMenu(mainWindow, nullptr);
    DrawMenuBar(mainWindow);
    EnableDialogBoxLogged(false);
  }
  if (display.device_fullscreen() && !display.can_render_windowed()) return false;
  if (display.device_lost()) return false;

  // Input is released only after the last check that can refuse, so a refused switch leaves it
  // acquired.
  if (services.input->exists()) services.input->set_acquire(kAllInputDevices, false);
  const bool windowedBefore = display.windowed_setting();
  // Only mode 1 clears the setting; borderless mode 2 counts as windowed for the device.
  display.set_windowed_setting(mode != 1);
  // With ScreenWidth 1280 and ScreenHeight 720 on a 1920 x 1080 monitor, mode 2 asks for 1920 x
  // 1080 and the other modes for 1280 x 720.
  const int backBufferWidth = mode == 2 ? Width(gameMonitorRect) : ScreenWidth;
  const int backBufferHeight = mode == 2 ? Height(gameMonitorRect) : ScreenHeight;
  ApplyWindowMode(mode);
  if (!display.reset_with_display_settings(backBufferWidth, backBufferHeight)) {
    // The setting returns to its earlier value, and the request left behind is 1 for modes 1 and 2
    // and -1 for mode 0.
    display.set_windowed_setting(windowedBefore);
    displayModeRequest = mode != 0 ? 1 : -1;
    return false;
  }
  // Of these two, the first acts only on a windowed window and the second only with a fullscreen
  // device.
  RestoreWindowPosition();
  PlaceOnAdapterMonitor();
  EnableDialogBoxLogged(true);
  EnableDialogBoxLogged(false);
  InvalidateRect(nullptr, true);
  // Posted and not handled here, so input is taken again only when the message loop runs after the
  // switch.
  if (services.input->exists()) PostMessage(mainWindow, kReacquireInputMessage, 0, 0);
  return true;
}

// Borderless mode 2 also has isWindowed at 0, so toggling from it leads to windowed.
void RequestDisplayModeToggle() { SwitchDisplayMode(isWindowed ? 1 : 0); }

void SaveWindowRect() {
  // A minimised window reports a parked position off the screen and a fullscreen one its monitor's
  // corner; storing either would lose the windowed position.
  if (!windowInitialised || !isWindowed || IsIconic(mainWindow) || !IsWindowVisible(mainWindow)) return;
  RECT rect;
  if (GetWindowRect(mainWindow, &rect)) StoreWindowRect(rect);
}

// The size stays as it is; only the corner comes from the stored rectangle, clamped to the monitor
// the window is on now.
void RestoreWindowPosition() {
  if (!isWindowed) return;
  RECT window;
  if (!GetWindowRect(mainWindow, &window)) return;
  const int width = Width(window);
  const int height = Height(window);
  const RECT monitor = MonitorRect(MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST));
  const POINT preferred = PreferredWindowPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                                  width, height, StoredWindowCorner());
  const POINT at = ClampRestoredWindow(preferred, width, height, monitor);
  SetWindowPos(mainWindow, InsertAfter::Top, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceOnAdapterMonitor() {
  DisplayService& display = *Services().display;
  if (!display.application_exists() || !display.device_fullscreen()) return;
  const RECT monitor = AdapterMonitorRect();
  RECT window;
  GetWindowRect(mainWindow, &window);
  if (window.left != monitor.left || window.top != monitor.top) {
    SetWindowPos(mainWindow, InsertAfter::TopMost, monitor.left, monitor.top, 0, 0, SWP_NOSIZE | SWP_NOREDRAW);
    display.reset_current();
  }
  // Swaps the menu state for its opposite and back, redrawing each time, so the window ends with
  // the menu it had.
  HMENU own = GetMenu(mainWindow);
  SetMenu(mainWindow, own ? nullptr : mainMenu);
  DrawMenuBar(mainWindow);
  SetMenu(mainWindow, own);
  DrawMenuBar(mainWindow);
}

void GetDefaultScreenSize(int* width, int* height) {
  struct Cache {
    bool valid = false;
    int screenWidth = 0;
    int screenHeight = 0;
    ScreenSize size;
  };
  static Cache cache;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The choice is made again only when the primary screen's size has changed since the last call.
  if (!cache.valid || cache.screenWidth != screenWidth || cache.screenHeight != screenHeight) {
    std::vector<ScreenSize> modes;
    // Below 2560 ChooseDefaultScreenSize returns before it looks at the modes, so they are not
    // enumerated.
    if (screenWidth >= 2560) {
      DisplayMode mode;
      for (int index = 0; index < 1000 && EnumDisplaySettings(0, index, &mode); ++index) {
        modes.push_back({mode.width, mode.height});
      }
    }
    // Negative metrics are raised to 0, as the cast to unsigned would turn them into huge sizes.
    cache = {true, screenWidth, screenHeight,
             ChooseDefaultScreenSize(static_cast<uint32_t>(std::max(screenWidth, 0)),
                                     static_cast<uint32_t>(std::max(screenHeight, 0)), modes)};
  }
  *width = static_cast<int>(cache.size.width);
  *height = static_cast<int>(cache.size.height);
}

void AdjustWindowRectForDpi(RECT& rect, UINT style, bool hasMenu, UINT exStyle, unsigned) {
  AdjustWindowRectEx(&rect, style, hasMenu, exStyle);
}

void AdjustWindowRectForWindow(RECT& rect, UINT style, bool hasMenu, UINT exStyle) {
  AdjustWindowRectForDpi(rect, style, hasMenu, exStyle, 96);
}

bool UseScreenCoordinates() { return !isWindowed && Services().display->adapter_ordinal() == 0; }

bool CanDisableDwmComposition() { return false; }
