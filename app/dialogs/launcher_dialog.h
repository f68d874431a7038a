#pragma once
// The launcher: the modal dialog before the main window exists, with the information page and
// the start-up settings page on two tabs, and the start button that waits for the archives.
#include <memory>
#include <vector>

#include "platform/sync/event.h"
#include "platform/win/dialog.h"

platform::win::INT_PTR LauncherDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                          platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Shows the launcher modally and returns its end code: 2 quits; 1 (or -1 when it cannot be
// shown) goes on with the start-up.
int ShowLauncherDialog();

// The start-up settings page (display, network, game pad) plugs itself in here: its layout and
// procedure, the display refresh the launcher runs at start, and whether the resolution list
// it shows is empty.
struct LauncherSettingsPage {
  const platform::win::DialogTemplate* layout = nullptr;
  platform::win::DLGPROC procedure = nullptr;
  void (*refresh_display_page)(platform::win::Dialog* window) = nullptr;
  bool (*mode_list_empty)() = nullptr;
};
void SetLauncherSettingsPage(const LauncherSettingsPage& page);

// The page of a tab: 0 the information page, 1 the settings page (none for other indexes or
// when no settings page is plugged in). `flag` is 0 for the page shown at start and 1 after a
// tab switch.
platform::win::Dialog* CreateLauncherPage(platform::win::DialogControl* tab, int index,
                                          platform::win::LPARAM flag);
// Replaces CreateLauncherPage's work (a richer information page); null restores it.
using LauncherPageFactory = platform::win::Dialog* (*)(platform::win::DialogControl* tab, int index,
                                                       platform::win::LPARAM flag);
void SetLauncherPageFactory(LauncherPageFactory factory);

// The events the start button waits for: the archive layer's ready events by default.
using ArchiveEventSource = const std::vector<std::shared_ptr<platform::sync::Event>>& (*)();
void SetLauncherArchiveEvents(ArchiveEventSource source);
