#pragma once
// The in-game system menu: the small overlay menu that saves, loads, switches between window and
// full screen, opens the settings, returns to the title or quits. It heads the system menu's
// group: it and everything opened from it carry `from_system_menu` and close together.
#include <cstdint>

#include "save/menus/toplevel_menu.h"

namespace velkor::save {

// Posted to the main window after a screen-mode switch, so that the entry's caption follows it.
inline constexpr uint32_t kRefreshScreenModeCaptionMessage = 0x455;

// The window commands the menu posts or watches.
namespace system_menu_command {
inline constexpr uint16_t kReturnToTitle = 41002;
inline constexpr uint16_t kToggleScreenMode = 41004;
inline constexpr uint16_t kSettingsF7 = 41011;  // F7 .. F11 are 41011 .. 41015
inline constexpr uint16_t kSettingsF11 = 41015;
inline constexpr uint16_t kSettings = 41050;
inline constexpr uint16_t kSettingsPage2 = 41051;
}  // namespace system_menu_command

class system_menu_t : public toplevel_menu_ex {
 public:
  system_menu_t();

  void on_decide(menu2::CMenu2& widget, bool decided, const menu2::CMenu2::Cell* cursor, bool alternate) override;
  bool on_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  void refresh_screen_mode_caption();
};

// "ウィンドウ表示にする" in full-screen mode, "フルスクリーンにする" in window mode.
const char* ScreenModeCaption(bool windowed);

// False when a system menu is already open.
bool OpenSystemMenu();
// Closes the open system menu with its group, or opens one when toplevel input is free.
bool ToggleSystemMenu();
bool IsSystemMenuOpen();
// Closes every menu of the group, front first; true when at least one was closed.
bool CloseSystemMenuGroup(bool changes_game);

// Registers how the stack queries recognise the system menu, keeping the other kinds registered.
void RegisterSystemMenuKind();

}  // namespace velkor::save
