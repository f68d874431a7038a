/*
 * Supplies the window code with a complete set of services that have nothing behind them, so that
 * it can run in tests. Where a call returns something, it is usually a fixed answer with which the
 * caller can carry on. A few calls do reach working code: the voice player, the menu framework and
 * the main window's message queue. IdleWindowServices gathers the objects, and an initialiser at
 * the end installs them while the program loads.
 */
#include "tests/app/idle_window_services.h"

#include <string>

#include "app/window/main_window.h"
#include "app/startup/scenario_service.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "menu2/callback_menu.h"
#include "platform/win/message_queue.h"
#include "script/voice/voice_player.h"

// ---- screen disguise ------------------------------------------------------------------------
bool IdleDisguise::active() { return false; }
bool IdleDisguise::filter_message(HWND, uint32_t, uintptr_t, intptr_t) { return true; }
int IdleDisguise::ask_quit() { return 2; }
// Hands the command back unchanged, so an absent disguise does not alter how the window is shown.
int IdleDisguise::hidden_show_command(int command) { return command; }
void IdleDisguise::on_main_window_sized() {}
bool IdleDisguise::toggle() { return false; }
void IdleDisguise::end_if_allowed() {}

// ---- input ----------------------------------------------------------------------------------
bool IdleInput::exists() { return false; }
bool IdleInput::handle_message(HWND, uint32_t, uintptr_t, intptr_t) { return false; }
void IdleInput::set_acquire(int, bool) {}
void IdleInput::sync_key_state(bool) {}

// ---- graphics device and display settings -----------------------------------------------------
bool IdleDisplay::application_exists() { return false; }
bool IdleDisplay::device_exists() { return false; }
bool IdleDisplay::device_fullscreen() { return false; }
bool IdleDisplay::can_render_windowed() { return true; }
bool IdleDisplay::device_lost() { return false; }
// Until a choice is stored, the Fullscreen setting is read at each call, and 0 there means
// windowed. A stored 0 or 1 then takes over, and later changes to Fullscreen no longer count.
bool IdleDisplay::windowed_setting() { return windowed_ < 0 ? Fullscreen == 0 : windowed_ != 0; }
// Nothing sets the value back to -1. The shared display object is static, so a choice made in one
// test lasts into the following ones.
void IdleDisplay::set_windowed_setting(bool windowed) { windowed_ = windowed ? 1 : 0; }
void IdleDisplay::load_present_settings() {}
bool IdleDisplay::reset_with_display_settings(int, int) { return false; }
void IdleDisplay::reset_current() {}
// The rectangle is not written, so a caller may read it only after a true answer.
bool IdleDisplay::adapter_monitor_rect(platform::win::RECT*) { return false; }
int IdleDisplay::adapter_ordinal() { return 0; }

// ---- cursor, frame-rate overlay, screenshots ------------------------------------------------
bool IdleCursor::image_set_active() { return false; }
bool IdleCursor::hardware_cursor_usable() { return false; }
void IdleCursor::show_device_cursor(bool, bool) {}
void IdleCursor::move_device_cursor(int, int) {}
void IdleCursor::toggle_frame_rate_overlay() {}
bool IdleCursor::save_screenshot(std::wstring*) { return false; }

// ---- sound --------------------------------------------------------------------------------------
void IdleSound::play_effect(const char*) {}
void IdleSound::pause_music(bool) {}
void IdleSound::pause_looping_sounds(bool) {}
// Unlike the other sound calls this one is passed on, so stopping the voices still reaches the
// voice player.
void IdleSound::stop_all_voices() { StopAllVoices(); }

// ---- save and system menus, menu framework ------------------------------------------------------
// Without the toplevel menus there is no game to save, load or ask about: no menu is open, and a
// close request closes at once.
void IdleGameMenus::handle_save_load_hotkey(int, int, int) {}
bool IdleGameMenus::save_load_menu_open() { return false; }
bool IdleGameMenus::quick_save_exists() { return false; }
bool IdleGameMenus::toplevel_input_free() { return true; }
bool IdleGameMenus::message_box_open() { return false; }
bool IdleGameMenus::end_message_box_open() { return false; }
int IdleGameMenus::toplevel_menu_count() { return 0; }
bool IdleGameMenus::old_menus_all_closed() { return CMenu::AllClosed(); }
bool IdleGameMenus::toggle_system_menu() { return false; }
void IdleGameMenus::confirm_return_to_title() {}
// The message is posted, not sent: the window sees it when the queue is next dispatched, so a test
// has to run the queue before it can expect the close.
void IdleGameMenus::confirm_quit() { platform::win::PostMessage(mainWindow, kCloseNowMessage, 0, 0); }
void IdleGameMenus::build_slot_menus(platform::win::HMENU) {}
// Just the message number is passed on, and any non-zero result counts as true.
bool IdleGameMenus::menu_message_hook(uint32_t message, uintptr_t, intptr_t) { return MenuWindowHook(message) != 0; }

// ---- shell dialogs and desktop services ---------------------------------------------------------
void IdleShell::open_settings_dialog(int) {}
void IdleShell::about_dialog() {}
// Answers at once, so a failed display switch does not leave a test waiting for a user.
int IdleShell::display_switch_failed_dialog(int) { return 1; }
void IdleShell::screenshot_upload_dialog(const std::string&) {}
void IdleShell::send_support_mail() {}
void IdleShell::open_with_shell(const std::wstring&) {}

WindowServices IdleWindowServices() {
  // Function-local statics are built on the first call and live until the program ends. The
  // returned pointers therefore stay valid, and each call hands out the same objects with the
  // state they have gathered.
  static IdleDisguise disguise;
  static IdleInput input;
  static IdleDisplay display;
  static IdleCursor cursor;
  static IdleSound sound;
  static ScriptScenarioService scenario;
  static IdleGameMenus menus;
  static IdleShell shell;
  // The initialiser goes by position, so the order must follow the members of WindowServices.
  return {&disguise, &input, &display, &cursor, &sound, &scenario, &menus, &shell};
}

namespace {

// Installed before any test runs: the window tests run the main window without the start-up.
const bool kIdleServicesInstalled = (SetWindowServices(IdleWindowServices()), true);

}  // namespace
