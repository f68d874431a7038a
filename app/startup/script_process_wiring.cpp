/*
 * Fills two records of callbacks, one for the script process and one for the scenario reset, and
 * installs them together with a hook for moved layer sprites. The lambdas capture nothing and read
 * globals or ask services when they are called, so a later change of a setting, the window or the
 * pause flag shows without linking again. The save engine receives the reset record as well,
 * before the scenario reset takes it over.
 */
#include "app/startup/script_process_wiring.h"

#include <utility>

#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/overlay/cursor.h"
#include "app/startup/save_wiring.h"
#include "app/settings/settings.h"
#include "save/menus/save_load_flows.h"
#include "app/window/content_rect.h"
#include "app/window/main_window.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"
#include "device/input/input_bindings.h"
#include "device/sprite/layer_pages.h"
#include "effect/effect_list.h"
#include "script/choices/links.h"
#include "menu2/callback_menu.h"
#include "model/object/skinning.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "script/message_window/message_window.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"
#include "script/process/scenario_wait_state.h"
#include "script/process/script_process_links.h"
#include "script/scenario_reset.h"
#include "script/script_stack.h"
#include "script/stand_touches.h"

void LinkScriptProcess() {
  script_process_links_t links;
  links.wheel_enable = [] { return WheelEnable != 0; };
  links.voice_skip = [] { return VoiceSkip != 0; };
  links.dialog_active = [] { return dialogBoxDepth > 0; };
  links.windowed = [] { return isWindowed != 0; };
  links.typed_keys = [] { return typedChars; };
  // The position is stored before the tests, so the caller gets coordinates even when the result
  // is false. A missing window or a failed size query counts as outside.
  links.pointer = [](platform::win::POINT* client) {
    *client = MenuMousePosition();
    platform::win::RECT rect{};
    if (!mainWindow || !platform::win::GetClientRect(mainWindow, &rect)) return false;
    // Right and bottom are exclusive: in a client area 1280 wide, x = 1279 is inside and x = 1280
    // is not.
    return client->x >= rect.left && client->x < rect.right && client->y >= rect.top && client->y < rect.bottom;
  };
  links.custom_key = [](int slot) { return GetCustomKey(slot); };
  links.toplevel_menu_open = [] { return Services().menus->toplevel_menu_count() > 0; };
  links.paused = [] { return paused != 0; };
  links.send_key_down = [](uint32_t key, intptr_t lparam) {
    // Sent rather than posted, so the window procedure has handled the key on return, and the
    // message pump's accelerator translation never sees it.
    platform::win::SendMessage(mainWindow, platform::win::WM_KEYDOWN, key, lparam);
  };
  links.set_cursor_type = [](int shape) { SetCursorType(shape); };
  links.play_effect = [](const char* name) { Services().sound->play_effect(name); };
  links.skip_next_draw = [] { skipDrawOnce = 1; };
  links.main_window = [] { return mainWindow; };
  SetScriptProcessLinks(std::move(links));
  g_LayerSpriteMoved = [](const CSprite* sprite) { RefreshLinkHover(sprite); };

  scenario_reset_links_t reset;
  reset.skip_next_draw = [] { skipDrawOnce = 1; };
  reset.base_font_height = [] { return baseFontHeight; };
  reset.clear_scenario_screen = [] { ClearScenarioScreen(true); };
  reset.reset_message_windows = [] {
    ResetMessageWindow(0);
    ResetMessageWindow(1);
    ReleaseEnterCursor();
  };
  reset.reset_wait_state = [] { ResetScenarioWaitState(); };
  reset.erase_stand_touches = [] { ClearStandTouches(); };
  reset.end_page_wait = [] { EndWaitingPage(); };
  reset.window_has_lines = [] { return CurrentMessageWindow().line_counter > 0; };
  reset.open_message_window_now = [] { OpenMessageWindowNow(); };
  // Wider than the script process's test of the same name, which leaves out the save/load menu.
  reset.toplevel_menu_open = [] {
    return Services().menus->toplevel_menu_count() > 0 || Services().menus->save_load_menu_open();
  };
  reset.run_script = [] { RunScript(); };
  // Models load on the calling thread; only the skinning workers may still be writing a mesh.
  reset.wait_for_loaders = [] {
    if (SkinningJobsPending()) FinishSkinningJobs();
  };
  reset.close_toplevel_menus = [] {
    if (auto menu = velkor::save::FindScriptSaveMenu()) menu->close(true);
    if (auto menu = velkor::save::FindScriptLoadMenu()) menu->close(true);
    velkor::save::CloseAllToplevelMenus();
  };
  reset.clear_effects = [] { efEffect::ClearEffects(); };
  // Must come before the move below, which may leave the callbacks empty.
  LinkSaveEngine(reset);
  SetScenarioResetLinks(std::move(reset));
}
