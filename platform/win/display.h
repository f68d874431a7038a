#pragma once
// Monitors and display modes, and switching a window between windowed and fullscreen.
#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

// A monitor: 0 is none, otherwise the display's index + 1.
using HMONITOR = intptr_t;
inline constexpr UINT MONITOR_DEFAULTTONULL = 0;
inline constexpr UINT MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr UINT MONITOR_DEFAULTTONEAREST = 2;

struct MONITORINFO {
  RECT rcMonitor;  // the monitor's rectangle in the desktop's coordinates
  RECT rcWork;     // the part of it that is not taken by panels
  bool primary = false;
};

// The primary screen's size (GetSystemMetrics' SM_CXSCREEN and SM_CYSCREEN); 0 without displays.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// How far the pointer may move from a press, in pixels each way, before it counts as a drag.
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
int GetSystemMetrics(int index);

HMONITOR MonitorFromWindow(HWND window, UINT flags);
// The monitor that holds most of the rectangle; an empty rectangle is placed by its corner.
HMONITOR MonitorFromRect(const RECT& rect, UINT flags);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
int GetMonitorCount();

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refresh_rate = 0;  // Hz; 0 when unknown
  uint32_t bits_per_pixel = 0;
};
// The display's modes by index from 0 (false past the last); kCurrentDisplayMode asks for the
// desktop's mode.
inline constexpr int kCurrentDisplayMode = -1;
bool EnumDisplaySettings(int display_index, int mode_index, DisplayMode* mode);

// Fullscreen: exclusive takes the display mode nearest to width x height (and the refresh rate
// when not 0) on the window's display; desktop covers the display at its own size.
enum class FullscreenMode { Windowed, Exclusive, Desktop };
bool SetWindowFullscreen(HWND window, FullscreenMode mode, int width, int height, int refresh_rate);
FullscreenMode GetWindowFullscreen(HWND window);

}  // namespace platform::win
