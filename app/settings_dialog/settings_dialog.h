#pragma once
// The in-game settings dialog "環境設定": five tabs, each a page (a child dialog with its own
// procedure) built from the settings variables when its tab is shown and storing them when it
// is destroyed. Pages plug themselves into the page table by tab index.
#include <span>

#include "app/dialogs/dialog_helpers.h"
#include "platform/win/dialog.h"

inline constexpr int kSettingsPageCount = 5;
// Tab indexes, in tab order.
inline constexpr int kSoundSettingsTab = 0;
inline constexpr int kMessageSettingsTab = 1;
inline constexpr int kVoiceSettingsTab = 2;
inline constexpr int kOtherSettingsTab = 3;
inline constexpr int kSystemInfoSettingsTab = 4;

// Posted to the main window when the dialog has closed: settings may have changed.
inline constexpr platform::win::UINT kSettingsClosedMessage = platform::win::WM_USER + 22;

// The hint that ends every in-game page's table (the pages have no control 2).
inline constexpr HintEntry kCloseHint = {2, "ウィンドウを閉じてゲームに戻ります。"};

// Registers the page of a tab (0 to 4): its layout and procedure. A tab without a procedure
// shows an empty tab area. Out-of-range indexes are ignored.
void SetSettingsDialogPage(int index, const platform::win::DialogTemplate* layout,
                           platform::win::DLGPROC procedure);

// The tab of a settings command (41011 to 41015); 0 for any other value.
int SettingsTabOfCommand(int command);

// Runs the dialog modally at the tab of `command` inside dialog-box mode, then tells the main
// window that settings may have changed.
void OpenSettingsDialog(int command);

platform::win::INT_PTR SettingsDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                          platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// The page of that command on the tab control; null for other commands, for a tab without a
// registered page, or when the page cannot be created.
platform::win::Dialog* CreateSettingsPage(platform::win::DialogControl* tab, int command);

// The current page, or null.
platform::win::Dialog* CurrentSettingsPage();

// Page conventions shared by every settings page.
// WM_INITDIALOG: the page sits in the dialog, and every control of `table` gets its hint.
void InitSettingsPage(platform::win::Dialog* page, std::span<const HintEntry> table);
// The reset button's question; true on "yes".
bool ConfirmPageReset();
