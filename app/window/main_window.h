#pragma once
// The game's one top-level window: its class and styles, the single-instance test, the
// windowed and fullscreen display modes and the switch between them, the saved window
// rectangle "WindowRect", the monitor the game runs on and the default screen size.
#include <cstdint>

#include "platform/win/types.h"

extern HWND mainWindow;                        // null until CreateMainWindow succeeds
extern uint8_t isWindowed;                     // the window's current style is windowed
extern platform::win::RECT gameMonitorRect;   // the monitor the game runs on

inline constexpr const char* kMainWindowClassName = "marrowen_1";
inline constexpr platform::win::UINT kWindowedStyle = 0x00CA0000;    // caption, system menu, minimise box
inline constexpr platform::win::UINT kWindowedExStyle = 0x00040000;  // app window
inline constexpr platform::win::UINT kFullscreenStyle = 0x91000000;  // pop-up, visible, maximised
inline constexpr platform::win::UINT kFullscreenExStyle = 0x00040008;  // app window, topmost

// Null when another copy of the program runs (nothing is shown then) or the window cannot
// be made (the reason is logged).
HWND CreateMainWindow();
// Mode 0 windowed, 1 fullscreen, 2 fullscreen at the monitor's own size.
void ApplyWindowMode(int mode);
// Switches the display mode and resets the device; false when it could not (a failed reset
// leaves displayModeRequest for the next frame).
bool SwitchDisplayMode(int mode);
void RequestDisplayModeToggle();
void SaveWindowRect();
void RestoreWindowPosition();
void PlaceOnAdapterMonitor();
// 1280 x 720, or on a primary screen at least 2560 wide the display mode whose whole-number
// scale of 1280 x 720 is largest and fills it best.
void GetDefaultScreenSize(int* width, int* height);

// Window rectangle for a client area: the system offers no per-DPI adjustment here, so both
// come to the plain adjustment.
void AdjustWindowRectForDpi(platform::win::RECT& rect, platform::win::UINT style, bool hasMenu,
                            platform::win::UINT exStyle, unsigned dpi);
void AdjustWindowRectForWindow(platform::win::RECT& rect, platform::win::UINT style, bool hasMenu,
                               platform::win::UINT exStyle);
// The window is fullscreen on adapter 0.
bool UseScreenCoordinates();
// Desktop composition cannot be switched off here: always false.
bool CanDisableDwmComposition();
