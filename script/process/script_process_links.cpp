/*
 * Keeps the one table of callbacks through which the script process reaches the shell. The table
 * is built at first use from an empty set, so each member starts with its headless default.
 * SetScriptProcessLinks sends a new set through the same Install step and replaces the table in
 * place, so a reference from ScriptProcessLinks stays valid and shows the new links.
 */
#include "script/process/script_process_links.h"

#include <utility>

#include "device/sound/sound_play.h"
#include "platform/win/messages.h"
#include "script/choices/link_input_hook.h"
#include "vlib/links_record.h"

namespace {

// The default link hands out a writable char pointer and callers may store a terminator through
// it, so this cannot be a string literal.
char empty_typed_keys[1] = {};

script_process_links_t DefaultProcessLinks() {
  script_process_links_t links;
  links.wheel_enable = [] { return true; };
  links.voice_skip = [] { return false; };
  links.dialog_active = [] { return false; };
  links.windowed = [] { return true; };
  links.typed_keys = [] {
    // Written at each call, so nothing a caller stored earlier shows up as typed text.
    empty_typed_keys[0] = '\0';
    return empty_typed_keys;
  };
  links.pointer = [](platform::win::POINT* client) {
    *client = {0, 0};
    return true;
  };
  links.custom_key = [](int) { return 0u; };
  links.toplevel_menu_open = [] { return false; };
  links.paused = [] { return false; };
  links.send_key_down = [](uint32_t key, intptr_t lparam) {
    ScenarioMessageHook(nullptr, platform::win::WM_KEYDOWN, key, lparam);
  };
  links.set_cursor_type = [](int) {};
  links.play_effect = [](const char* name) { velkor::sound::play(name, 1.0f, 0.0f, nullptr); };
  links.skip_next_draw = [] {};
  links.main_window = [] { return HWND{}; };
  return links;
}

void Install(script_process_links_t& target, script_process_links_t given) {
  // Built anew for each call, because the lines below move its members away.
  script_process_links_t stand_in = DefaultProcessLinks();
  links_record::Installer install("script_process_links_t");
  install("wheel_enable", target.wheel_enable, given.wheel_enable, std::move(stand_in.wheel_enable));
  install("voice_skip", target.voice_skip, given.voice_skip, std::move(stand_in.voice_skip));
  install("dialog_active", target.dialog_active, given.dialog_active, std::move(stand_in.dialog_active));
  install("windowed", target.windowed, given.windowed, std::move(stand_in.windowed));
  install("typed_keys", target.typed_keys, given.typed_keys, std::move(stand_in.typed_keys));
  install("pointer", target.pointer, given.pointer, std::move(stand_in.pointer));
  install("custom_key", target.custom_key, given.custom_key, std::move(stand_in.custom_key));
  install("toplevel_menu_open", target.toplevel_menu_open, given.toplevel_menu_open,
          std::move(stand_in.toplevel_menu_open));
  install("paused", target.paused, given.paused, std::move(stand_in.paused));
  install("send_key_down", target.send_key_down, given.send_key_down, std::move(stand_in.send_key_down));
  install("set_cursor_type", target.set_cursor_type, given.set_cursor_type, std::move(stand_in.set_cursor_type));
  install("play_effect", target.play_effect, given.play_effect, std::move(stand_in.play_effect));
  install("skip_next_draw", target.skip_next_draw, given.skip_next_draw, std::move(stand_in.skip_next_draw));
  install("main_window", target.main_window, given.main_window, std::move(stand_in.main_window));
}

script_process_links_t& ProcessLinks() {
  static script_process_links_t links = [] {
    script_process_links_t installed;
    Install(installed, {});
    return installed;
  }();
  return links;
}

}  // namespace

// Counts members by size: a fifteenth std::function makes the struct 15 units long and stops the
// build. It does not look at the install lines, so a new member needs its line in Install, its
// default and the new count together.
static_assert(sizeof(script_process_links_t) == 14 * sizeof(std::function<void()>), "every member is installed above");

void SetScriptProcessLinks(script_process_links_t links) { Install(ProcessLinks(), std::move(links)); }

const script_process_links_t& ScriptProcessLinks() { return ProcessLinks(); }
