/*
 * Supplies window services that answer as a program without a graphics device, input object or
 * toplevel menu would, so the window code can run on them. Calls with nothing behind them do
 * nothing or return a fixed answer. The scenario calls go through to the script's flags, message
 * window and backlog, and the voice player and the CMenu framework are reached too.
 * PendingServices hands out one table of pointers to a shared set of objects.
 */
#include "app/window/pending_services.h"

#include <string>

#include "app/window/main_window.h"
#include "app/window/text_input_dialog.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "menu2/callback_menu.h"
#include "platform/win/message_queue.h"
#include "script/scenario_reset.h"
#include "script/backlog/backlog_window.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/scenario_status.h"
#include "script/message_window/system_flag_commands.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"

// ---- screen disguise ------------------------------------------------------------------------
bool PendingDisguise::active() { return false; }
bool PendingDisguise::filter_message(HWND, uint32_t, uintptr_t, intptr_t) { return true; }
int PendingDisguise::ask_quit() { return 2; }
int PendingDisguise::hidden_show_command(int command) { return command; }
void PendingDisguise::on_main_window_sized() {}
bool PendingDisguise::toggle() { return false; }
void PendingDisguise::end_if_allowed() {}

// ---- input ----------------------------------------------------------------------------------
bool PendingInput::exists() { return false; }
bool PendingInput::handle_message(HWND, uint32_t, uintptr_t, intptr_t) { return false; }
// SwitchDisplayMode asks exists() first, so with this service it neither releases input nor posts
// the reacquire message.
void PendingInput::set_acquire(int, bool) {}
void PendingInput::sync_key_state(bool) {}

// ---- graphics device and display settings -----------------------------------------------------
bool PendingDisplay::application_exists() { return false; }
// With neither application nor device, SwitchDisplayMode returns false before it touches the
// window, and PlaceOnAdapterMonitor returns at once.
bool PendingDisplay::device_exists() { return false; }
bool PendingDisplay::device_fullscreen() { return false; }
bool PendingDisplay::can_render_windowed() { return true; }
bool PendingDisplay::device_lost() { return false; }
// A negative windowed_ means that no choice has been stored, and the Fullscreen setting decides:
// Fullscreen 1 gives false. Once set_windowed_setting has run, its choice wins.
bool PendingDisplay::windowed_setting() { return windowed_ < 0 ? Fullscreen == 0 : windowed_ != 0; }
void PendingDisplay::set_windowed_setting(bool windowed) { windowed_ = windowed ? 1 : 0; }
void PendingDisplay::load_present_settings() {}
bool PendingDisplay::reset_with_display_settings(int, int) { return false; }
void PendingDisplay::reset_current() {}
// The rectangle is left unwritten; AdapterMonitorRect sees the false and uses the primary screen.
bool PendingDisplay::adapter_monitor_rect(platform::win::RECT*) { return false; }
// With adapter 0, UseScreenCoordinates depends on isWindowed alone.
int PendingDisplay::adapter_ordinal() { return 0; }

// ---- cursor, frame-rate overlay, screenshots ------------------------------------------------
bool PendingCursor::image_set_active() { return false; }
bool PendingCursor::hardware_cursor_usable() { return false; }
void PendingCursor::show_device_cursor(bool, bool) {}
void PendingCursor::move_device_cursor(int, int) {}
void PendingCursor::toggle_frame_rate_overlay() {}
bool PendingCursor::save_screenshot(std::wstring*) { return false; }

// ---- sound --------------------------------------------------------------------------------------
void PendingSound::play_effect(const char*) {}
void PendingSound::pause_music(bool) {}
void PendingSound::pause_looping_sounds(bool) {}
// Voices have a player of their own, so this sound call does have an effect.
void PendingSound::stop_all_voices() { StopAllVoices(); }

// ---- scenario player ------------------------------------------------------------------------------
ScenarioState PendingScenario::state() {
  // A snapshot of the flags at the time of the call; a caller that needs current values has to ask
  // again.
  ScenarioState state;
  state.skipRequested = IsSystemFlagSet(kMsgSkipMode);
  state.skipInEffect = IsSystemFlagSet(kMsgSkipFlag);
  state.autoMode = IsSystemFlagSet(kMsgAutoMode);
  state.loadAllowed = IsSystemFlagSet(kLoadEnable);
  state.saveAllowed = IsSystemFlagSet(kSaveEnable);
  state.titleReturnAllowed = IsSystemFlagSet(kRestartEnable);
  state.commandBlocked = IsSystemFlagSet(kDisableInput);
  state.backlogBlocked = IsSystemFlagSet(kDisableLog);
  state.skipBlocked = IsSystemFlagSet(kDisableSkip);
  state.postingAllowed = IsSystemFlagSet(kSSUploadEnable);
  // The flag forbids and the field permits, hence the negation: with the flag clear, the menu is
  // allowed.
  state.systemMenuAllowed = !IsSystemFlagSet(kDisableSystemMenu);
  return state;
}
// Judged by the message log and not by the window itself: one logged entry is enough.
bool PendingScenario::message_window_has_content() { return MessageLogEntryCount() > 0; }
bool PendingScenario::message_window_busy() { return IsMessageWindowBusy(); }
void PendingScenario::toggle_skip() { ToggleSkip(); }
void PendingScenario::toggle_auto_mode() { ToggleAuto(); }
void PendingScenario::open_backlog() { OpenBacklogByKey(); }
void PendingScenario::restart_game_script() { RestartGameScript(); }
void PendingScenario::log_debug_status() { LogDebugStatus(); }
void PendingScenario::run_text_input_dialog(INPUTTEXTINFO& request) { RunTextInputDialog(request); }

// ---- save and system menus, menu framework ------------------------------------------------------
// Before the start-up installs the toplevel menus there is no game to save, load or ask about:
// no menu is open, and a close request closes at once.
void PendingGameMenus::handle_save_load_hotkey(int, int, int) {}
bool PendingGameMenus::save_load_menu_open() { return false; }
bool PendingGameMenus::quick_save_exists() { return false; }
// With no toplevel menu to hold the input it counts as free, hence true where the neighbouring
// answers are false.
bool PendingGameMenus::toplevel_input_free() { return true; }
bool PendingGameMenus::message_box_open() { return false; }
bool PendingGameMenus::end_message_box_open() { return false; }
int PendingGameMenus::toplevel_menu_count() { return 0; }
// CMenu keeps its own state apart from the toplevel menus, so it is asked and not assumed closed.
bool PendingGameMenus::old_menus_all_closed() { return CMenu::AllClosed(); }
bool PendingGameMenus::toggle_system_menu() { return false; }
void PendingGameMenus::confirm_return_to_title() {}
// No question is put: the close message is queued and handled when the message loop reaches it.
// mainWindow has to be set by then, which CreateMainWindow does.
void PendingGameMenus::confirm_quit() { platform::win::PostMessage(mainWindow, kCloseNowMessage, 0, 0); }
void PendingGameMenus::build_slot_menus(platform::win::HMENU) {}
// Only the message number is passed on, and a non-zero answer from the hook counts as true.
bool PendingGameMenus::menu_message_hook(uint32_t message, uintptr_t, intptr_t) { return MenuWindowHook(message) != 0; }

// ---- shell dialogs and desktop services ---------------------------------------------------------
void PendingShell::open_settings_dialog(int) {}
void PendingShell::about_dialog() {}
int PendingShell::display_switch_failed_dialog(int) { return 1; }
void PendingShell::screenshot_upload_dialog(const std::string&) {}
void PendingShell::send_support_mail() {}
void PendingShell::open_with_shell(const std::wstring&) {}

WindowServices PendingServices() {
  // Static objects, so the pointers stay valid until the process shuts down, and a windowed choice
  // stored in display is still there at the next call.
  static PendingDisguise disguise;
  static PendingInput input;
  static PendingDisplay display;
  static PendingCursor cursor;
  static PendingSound sound;
  static PendingScenario scenario;
  static PendingGameMenus menus;
  static PendingShell shell;
  // The pointers are matched to the members of WindowServices by position, so the order here has
  // to follow the order there.
  return {&disguise, &input, &display, &cursor, &sound, &scenario, &menus, &shell};
}
