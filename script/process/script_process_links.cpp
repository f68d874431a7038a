#include "script/process/script_process_links.h"

#include <utility>

#include "device/sound/sound_play.h"
#include "platform/win/messages.h"
#include "script/choices/link_input_hook.h"

namespace {

char empty_typed_keys[1] = {};

script_process_links_t DefaultLinks() {
  script_process_links_t links;
  links.wheel_enable = [] { return true; };
  links.voice_skip = [] { return false; };
  links.dialog_active = [] { return false; };
  links.windowed = [] { return true; };
  links.typed_keys = [] {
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
  return links;
}

script_process_links_t& Links() {
  static script_process_links_t links = DefaultLinks();
  return links;
}

template <typename F>
void Take(F& target, F& source, const F& fallback) {
  target = source ? std::move(source) : fallback;
}

}  // namespace

void SetScriptProcessLinks(script_process_links_t links) {
  const script_process_links_t fallback = DefaultLinks();
  script_process_links_t& t = Links();
  Take(t.wheel_enable, links.wheel_enable, fallback.wheel_enable);
  Take(t.voice_skip, links.voice_skip, fallback.voice_skip);
  Take(t.dialog_active, links.dialog_active, fallback.dialog_active);
  Take(t.windowed, links.windowed, fallback.windowed);
  Take(t.typed_keys, links.typed_keys, fallback.typed_keys);
  Take(t.pointer, links.pointer, fallback.pointer);
  Take(t.custom_key, links.custom_key, fallback.custom_key);
  Take(t.toplevel_menu_open, links.toplevel_menu_open, fallback.toplevel_menu_open);
  Take(t.paused, links.paused, fallback.paused);
  Take(t.send_key_down, links.send_key_down, fallback.send_key_down);
  Take(t.set_cursor_type, links.set_cursor_type, fallback.set_cursor_type);
  Take(t.play_effect, links.play_effect, fallback.play_effect);
  Take(t.skip_next_draw, links.skip_next_draw, fallback.skip_next_draw);
}

const script_process_links_t& ScriptProcessLinks() { return Links(); }
