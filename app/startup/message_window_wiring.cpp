/*
 * Fills the callback records through which the message window, its button bar, the backlog and the
 * choices reach the shell and one another. One function serves the first three, the other the
 * choices; nothing here runs until one of those parts calls its link. The callbacks capture
 * nothing and look up settings, services and window records at each call, so the window services
 * must be in place by the first call that uses them, not at linking. The click guard in the
 * scenario wait state is shared: the backlog raises it and the choices read it.
 */
#include "app/startup/message_window_wiring.h"

#include <algorithm>
#include <utility>

#include "app/frame/frame_driver.h"
#include "app/overlay/cursor.h"
#include "app/overlay/cursor_glide.h"
#include "app/settings/settings.h"
#include "app/window/main_window.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "device/input/input_bindings.h"
#include "menu2/callback_menu.h"
#include "platform/win/cursor.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "save/menus/save_load_openers.h"
#include "save/menus/system_menu.h"
#include "script/backlog/backlog_row_layout.h"
#include "script/choices/choice_services.h"
#include "script/choices/links.h"
#include "script/choices/select_menu.h"
#include "script/message/text_runs.h"
#include "script/message_window/page_wait_state.h"
#include "script/process/scenario_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_window.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/system_flags.h"
#include "script/message_window/page_commands.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"

void LinkMessageWindow() {
  message_window_links_t links;
  links.msg_auto_interval = [] { return MsgAutoInterval; };
  links.msg_auto_unit = [] { return MsgAutoUnit; };
  links.msg_auto_no_voice_to_skip = [] { return MsgAutoNoVoiceToSkip != 0; };
  links.msg_use_ruby = [] { return MsgUseRuby != 0; };
  links.msg_already_color = [] { return MsgAlreadyColor != 0; };
  links.msg_btn_auto_hide = [] { return MsgBtnAutoHide != 0; };
  links.wnd_color = [] { return WndColor; };
  links.set_skip_render = [](int32_t value) { skipDrawOnce = value; };
  links.old_menus_all_closed = [] { return Services().menus->old_menus_all_closed(); };
  links.toplevel_menu_count = [] { return Services().menus->toplevel_menu_count(); };
  links.save_load_menu_open = [] { return Services().menus->save_load_menu_open(); };
  links.toplevel_input_free = [] { return Services().menus->toplevel_input_free(); };
  links.quick_save_exists = [] { return Services().menus->quick_save_exists(); };
  links.open_system_menu = [] { return velkor::save::OpenSystemMenu(); };
  links.close_system_menu = [] {
    // True only when the menu was open and its close succeeded; with no system menu open, the
    // close is not tried.
    return velkor::save::IsSystemMenuOpen() && velkor::save::CloseSystemMenuGroup(false);
  };
  links.save_load_hotkey = [](int command, int direction) {
    // The direction travels in the service's ask parameter, and notify is fixed at 0 for this
    // route.
    Services().menus->handle_save_load_hotkey(command, direction, 0);
  };
  links.open_save_load_menu = [](bool save) {
    if (save) {
      velkor::save::OpenSaveMenu(false, false);
    } else {
      velkor::save::OpenLoadMenu(false);
    }
  };
  links.play_effect = [](const char* name) { Services().sound->play_effect(name); };
  links.warp_pointer = [](int x, int y) {
    platform::win::POINT at{x, y};
    // SetCursorPos takes screen coordinates, so the client point is converted in place first. With
    // the client area's corner at (100, 50) on the screen, (20, 30) becomes (120, 80).
    platform::win::ClientToScreen(mainWindow, &at);
    return platform::win::SetCursorPos(at.x, at.y);
  };
  links.set_cursor_type = [](int shape) { SetCursorType(shape); };
  // The pad never drives the pointer here, so there is no virtual pointer to move or reset: a
  // refused warp leaves the mouse where the user put it.
  links.pointer_in_use = [] { return true; };
  links.pad_cursor_mode = [] { return false; };
  links.move_virtual_pointer = [](int, int) {};
  links.reset_virtual_pointer = [] {};
  // The machine report of this platform carries no font flag.
  links.machine_report_flag = [] { return false; };
  SetMessageWindowLinks(std::move(links));

  // The bar's LOG button opens the backlog at the newest entry; the backlog presses it and
  // reads its enable rule, the bar's cursor shape and the menus the bar reads.
  g_ButtonBarHooks.open_backlog = [] {
    OpenBacklog(false);
    // Asked after the opening call, so the bar learns whether the backlog really is open, not
    // merely that it was requested.
    return IsBacklogOpen();
  };
  g_ButtonBarHooks.close_backlog = [] { CloseBacklog(); };
  g_ButtonBarHooks.skip_to_choice = [] { SkipToNextStop(); };
  // Either an open choice or a non-zero link mode counts. The backlog's choice_listed link below
  // uses the same test, and the two must change together.
  g_ButtonBarHooks.choice_listed = [] { return ChoiceOpen != 0 || g_Links.mode != 0; };
  g_ButtonBarHooks.skip_key_held = [] { return IsSkipKeyDown(); };
  backlog_host_links_t backlog;
  backlog.log_button_enabled = [] { return IsButtonEnabled(kLogButton); };
  backlog.press_log_button = [] { PressButton(kLogButton, true); };
  backlog.refresh_button_enables = [] { RefreshButtonEnables(); };
  backlog.toplevel_menu_open = [] { return Services().menus->toplevel_menu_count() > 0; };
  backlog.save_load_menu_open = [] { return Services().menus->save_load_menu_open(); };
  backlog.play_effect = [](const char* name) { Services().sound->play_effect(name); };
  backlog.set_cursor_type = [](int shape) { SetCursorType(shape); };
  // The backlog hides the shown message windows while it is open and brings them back.
  backlog.layer_state = [](int layer) {
    // Only layers 0 and 1 are looked up; another number reads as state 0 and is ignored by the
    // setter below, so it never indexes the window array.
    return layer == 0 || layer == 1 ? g_MessageWindows[layer].state : 0;
  };
  backlog.set_layer_state = [](int layer, int state) {
    if (layer == 0 || layer == 1) g_MessageWindows[layer].state = state;
  };
  backlog.linked_layers = [] { return IsSystemFlagSet(kMultiMsg); };
  backlog.voice_skip = [] { return VoiceSkip != 0; };
  backlog.page_waiting = [] {
    // All three must hold: a page wait is set, the current window is in its open state, and its
    // text runs are shown. Text still appearing therefore does not count as a waiting page.
    return g_PageWait.PageWait != 0 && CurrentMessageWindow().state == kWindowOpenCurrent && AreTextRunsShown();
  };
  backlog.choice_listed = [] { return ChoiceOpen != 0 || g_Links.mode != 0; };
  backlog.scenario_locked = [] { return g_ScenarioModes.frozen || IsSystemFlagSet(kDisableInput); };
  backlog.clear_choice_hover = [] { UnhoverLink(); };
  // The backlog's guards block the reader's clicks, and after a close by gesture the wheel.
  backlog.start_input_guard = [](double seconds) {
    // The larger value wins, so a new guard can lengthen a running one but never cut it short:
    // with 0.5 s left, a request for 0.2 leaves 0.5 and one for 1.0 gives 1.0.
    g_ScenarioWait.ClickBlockTime = std::max(g_ScenarioWait.ClickBlockTime, seconds);
  };
  backlog.start_consume_guard = [](double seconds) {
    // The wheel has its own timer under the same rule, so blocking it leaves clicks alone.
    g_ScenarioWait.WheelBlockTime = std::max(g_ScenarioWait.WheelBlockTime, seconds);
  };
  backlog.set_voice_replayed = [] { g_ScenarioWait.VoiceReplayed = 1; };
  backlog.decide_pushed = [] {
    const uint32_t key = GetCustomKey(4);
    // A key code of 0 counts as not pushed and is never passed to the input query.
    return key != 0 && velkor::inputter::key_pushed(key);
  };
  backlog.cancel_pushed = [] {
    const uint32_t key = GetCustomKey(5);
    return key != 0 && velkor::inputter::key_pushed(key);
  };
  backlog.update_mode_indicator = [] { RefreshModeIndicator(); };
  backlog.pointer_in_use = [] { return true; };
  backlog.refresh_window_hover = [] {
    const platform::win::POINT at = MenuMousePosition();
    // Packs the point as WM_MOUSEMOVE expects it, x in the low 16 bits and y in the high 16. The
    // mask keeps the sign bits of a negative x out of y: (-1, 2) gives 0x0002FFFF.
    const intptr_t position = static_cast<intptr_t>((static_cast<uint32_t>(at.y) << 16) | (at.x & 0xFFFF));
    // A made-up mouse move lets the window's normal handling work out the hover again at the
    // pointer's present place. It is posted, so that happens once the queue is processed, not
    // inside this call.
    platform::win::PostMessage(mainWindow, platform::win::WM_MOUSEMOVE, 0, position);
  };
  backlog.layout_row = LayoutBacklogRow;
  backlog.name_plate = [] { return g_ScenarioModes.name_plate; };
  backlog.set_name_plate = [](bool shown) { g_ScenarioModes.name_plate = shown; };
  // The bar shows again only once the window's fade timer has run down.
  backlog.set_bar_hide_timer = [](double seconds) { WindowFadeTime = static_cast<float>(seconds); };
  SetBacklogHostLinks(std::move(backlog));
}

void LinkChoiceServices() {
  choice_services_t services;
  services.play_sound_effect = [](const char* name) { Services().sound->play_effect(name); };
  services.main_window = [] { return mainWindow; };
  services.mouse_position = [] { return MenuMousePosition(); };
  services.set_cursor_type = [](int type) { SetCursorType(type); };
  services.place_cursor = [](platform::win::POINT client) {
    // The point is a by-value parameter, so converting it to screen coordinates leaves the
    // caller's copy alone.
    platform::win::ClientToScreen(mainWindow, &client);
    platform::win::SetCursorPos(client.x, client.y);
    // A glide still under way would otherwise go on moving the pointer away from the spot just
    // set.
    StopCursorGlide();
  };
  services.cancel_cursor_glide = [] { StopCursorGlide(); };
  services.cursor_auto_move = [] { return CursorAutoMove != 0; };
  services.modal_loop = [] { return modalLoop != 0; };
  services.toplevel_layer_visible = [] { return Services().menus->toplevel_menu_count() > 0; };
  services.layout_message_window = [] { LayoutMessageWindow(); };
  services.message_buttons_top = [](int* top) {
    // The top is written only on the path that returns true; after false the caller must not read
    // it.
    if (!AreMessageButtonsUsable()) return false;
    const BarRect bar = GetBarRect();
    if (bar.Empty()) return false;  // a window without its buttons limits nothing
    *top = bar.top;
    return true;
  };
  services.open_message_window_now = [] { OpenMessageWindowNow(); };
  services.close_message_window_now = [] { CloseMessageWindow(true); };
  services.set_enter_cursor_visible = [](bool visible) { SetEnterCursorVisible(visible); };
  services.flush_queued_lines = [] { AppendQueuedLinesToEntry(); };
  services.choice_closed = [] {
    // Held by reference, so the resets reach the live window record and not a copy.
    MessageWindowRecord& window = CurrentMessageWindow();
    window.line_counter = -1;
    window.speaker_name.clear();
  };
  services.open_backlog_by_key = [] { OpenBacklogByKey(); };
  // This is the timer that the backlog's input guard raises, so a guard started there also holds
  // back the choices.
  services.input_guard_running = [] { return g_ScenarioWait.ClickBlockTime > 0.0; };
  services.mark_save_point = [] { MarkSavePoint(); };
  SetChoiceServices(std::move(services));
}
