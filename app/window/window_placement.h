#pragma once
// Where the main window goes: centred on the primary screen unless a saved "WindowRect" gives
// its top-left corner, then kept inside a screen or monitor by the rule of the caller.
#include "platform/win/types.h"

struct SavedWindowCorner {
  bool stored = false;
  int left = 0;
  int top = 0;
};

// The centred position, or the saved corner when one is stored.
platform::win::POINT PreferredWindowPosition(int screenWidth, int screenHeight, int width,
                                             int height, const SavedWindowCorner& saved);

// A new window: x = min(max(x, monitor left), monitor right - width); likewise y.
platform::win::POINT ClampNewWindow(platform::win::POINT at, int width, int height,
                                    const platform::win::RECT& monitor);
// Windowed mode: into [0, screen width - width] (0 when the window is wider); likewise y.
platform::win::POINT ClampWindowedMode(platform::win::POINT at, int width, int height,
                                       int screenWidth, int screenHeight);
// A restored position: the monitor's left edge when x lies left of it or the window is wider
// than the monitor, else at most monitor right - width; likewise y.
platform::win::POINT ClampRestoredWindow(platform::win::POINT at, int width, int height,
                                         const platform::win::RECT& monitor);
