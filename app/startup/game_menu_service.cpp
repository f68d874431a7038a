/*
 * Connects the window and the toplevel menus in both directions. The service methods turn the
 * window's requests into calls on the save menus, the older callback menus and the slot table, and
 * hold no state of their own. The installer gives the menus a record of callbacks into the shell,
 * registers the menu kinds, and then publishes the service through the window services. The
 * callbacks read shell globals when invoked, so they follow later changes to the window and its
 * flags.
 */
#include "app/startup/game_menu_service.h"

#include "app/frame/frame_clock.h"
#include "app/overlay/cursor.h"
#include "app/frame/frame_driver.h"
#include "app/settings/settings.h"
#include "app/system/machine_report.h"
#include "app/window/main_window.h"
#include "app/window/window_procedure.h"
#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "menu2/callback_menu.h"
#include "platform/win/menu.h"
#include "platform/win/message_box.h"
#include "platform/win/window.h"
#include "save/format/save_slot_info.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_menu_kinds.h"
#include "save/menus/system_menu.h"
#include "save/menus/toplevel_links.h"
#include "save/menus/window_menu_slots.h"
#include "save/slot_cache.h"
#include "vlib/files/resource_names.h"

namespace save = velkor::save;

void ToplevelGameMenuService::handle_save_load_hotkey(int command, int ask, int notify) {
  save::HandleSaveLoadHotkey(command, ask, notify);
}
bool ToplevelGameMenuService::save_load_menu_open() { return save::IsSaveLoadMenuOpen(); }
bool ToplevelGameMenuService::quick_save_exists() {
  // Slot 0 of the table answers for the quick save; the cache is refreshed first because the entry
  // is read straight from it.
  save::RefreshSlotInfoCache(false);
  return save::save_slot_info_table()[0].exists != 0;
}
bool ToplevelGameMenuService::toplevel_input_free() { return save::IsToplevelInputFree(); }
// The search yields an iterator into the stack, and the end iterator means that no message box was
// found.
bool ToplevelGameMenuService::message_box_open() { return save::FindMessageBox() != save::toplevel_stack().end(); }
bool ToplevelGameMenuService::end_message_box_open() { return save::IsQuitQuestionOpen(); }
int ToplevelGameMenuService::toplevel_menu_count() { return static_cast<int>(save::toplevel_stack().size()); }
bool ToplevelGameMenuService::old_menus_all_closed() { return CMenu::AllClosed(); }
bool ToplevelGameMenuService::toggle_system_menu() { return save::ToggleSystemMenu(); }
void ToplevelGameMenuService::confirm_return_to_title() { save::ConfirmRestart(); }
void ToplevelGameMenuService::confirm_quit() { save::ConfirmQuit(); }
// The window hands over its whole menu; the slot items live in its File pop-up.
void ToplevelGameMenuService::build_slot_menus(platform::win::HMENU menu) {
  // Pop-ups are fetched by position, so File must stay the first entry of the menu bar. A null
  // result skips the update.
  if (platform::win::HMENU file = platform::win::GetSubMenu(menu, 0)) save::UpdateSaveLoadWindowMenu(file);
}

bool ToplevelGameMenuService::menu_message_hook(uint32_t message, uintptr_t, intptr_t) {
  // Only the message number reaches the older menus' hook; both parameters are dropped.
  return MenuWindowHook(message) != 0;
}

void InstallGameMenuService() {
  save::toplevel_links_t links;
  links.main_window = [] { return mainWindow; };
  links.application_active = [] { return windowActive != 0; };
  links.play_sound_effect = [](const char* name) {
    const auto& settings = velkor::sound::volume_settings();
    // An unset level callback counts as 10000.
    const int level = settings.sound_level ? settings.sound_level() : 10000;
    // DirectSound volumes run from -10000 (silence) to 0 (full), hence the shift: an attenuated
    // value of 10000 plays at 0, and one of 4000 at -6000.
    PlaySoundFile(GetResourcePathA(8, name), AttenuateVolume(level) - 10000, 128, 1.0f);
  };
  links.file_description = [] { return GetFileDescription(); };
  links.enable_dialog_box_logged = [](bool on) { return EnableDialogBoxLogged(on); };
  links.is_windowed = [] { return isWindowed != 0; };
  links.program_closing = [] { return programClosing != 0; };
  links.machine_windows_flags = [] {
    const MachineInfo* info = GetMachineInfo();
    // Without a machine report the flags read as 0, as if none were set.
    return info != nullptr ? info->windowsFlags : 0u;
  };
  links.set_cursor_type = [](int shape) { SetCursorType(shape); };
  links.native_message_box = [](const char* text, const char* title, uint32_t type) {
    return platform::win::MessageBoxA(mainWindow, text, title, type);
  };
  links.hide_main_window = [] {
    if (mainWindow) platform::win::ShowWindow(mainWindow, platform::win::SW_HIDE);
  };
  save::SetToplevelLinks(std::move(links));
  save::RegisterSystemMenuKind();
  save::RegisterSaveLoadMenuKinds();
  // Static because the window services keep a plain pointer to it, which must stay valid after
  // this function returns.
  static ToplevelGameMenuService menus;
  WindowServices services{};
  services.menus = &menus;
  SetWindowServices(services);
}
