#pragma once
// The launcher's settings page: screen mode and resolution, drawing switches, network consent
// and the game pad, each written to the settings at once. The same code builds the display
// mode lists that the launcher and the device start read.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/window_handle.h"

// One display mode of one adapter.
struct DisplayModeEntry {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t RefreshRate = 0;  // Hz; 0 = the adapter's default
  uint32_t Format = 0;       // Direct3D surface format
  uint32_t Adapter = 0;
};
using DisplayModeList = std::vector<DisplayModeEntry>;

extern DisplayModeList fullscreenModeList;  // every usable full-screen mode, sorted
extern DisplayModeList shownModeList;       // what the resolution box shows, index for index
extern uint32_t bestAdapter;                // the adapter of the highest-ranked full-screen mode

// min(Width / 1280, Height / 720) x 10000, truncated.
int DisplayModeRank(const DisplayModeEntry& mode);
// The sort order of mode lists, lowest quality first: bits per pixel, rank, then height,
// width, refresh rate and adapter.
bool CompareDisplayModes(const DisplayModeEntry& a, const DisplayModeEntry& b);
// Fills `list` with the acceptable modes of the current back-buffer format: every adapter's
// full-screen modes, or in window mode adapter 0's sizes smaller than its desktop (unsorted).
void EnumDisplayModes(DisplayModeList* list, bool windowed);
// The text of one item of the resolution box.
std::string DisplayModeItemText(const DisplayModeEntry& mode, bool windowed, bool severalAdapters);

// Reads the display settings, rebuilds both mode lists, picks the current mode and, when
// `window` has the page's controls, sets them. Null only computes.
void RefreshDisplayPage(platform::win::Dialog* window);
bool DisplayModeListEmpty();

platform::win::INT_PTR LauncherSettingsPageProc(platform::win::Dialog* page, platform::win::UINT message,
                                                platform::win::WPARAM wparam, platform::win::LPARAM lparam);
// Fills the three game-pad controls from "PadEnable", "PadState" and "PadIdentity".
void RefreshPadList(platform::win::Dialog* window);
// Stores "PadState"; 0 is not created when absent.
void WritePadState(int value);

// Plugs the page into the launcher's second tab.
void InstallLauncherSettingsPage();

// The update run of the "check for updates" box (the real one unless a test replaces it);
// true ends the launcher so the installer can run. Null restores the real one.
using UpdateRunner = bool (*)(HWND owner);
void SetDisplayPageUpdateRunner(UpdateRunner runner);
