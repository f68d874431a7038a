#include "scene/links/scene_links.h"

#include <cstring>

#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "device/sound/sound_cache.h"
#include "device/sound/sound_play.h"
#include "platform/win/window.h"

namespace velkor::scene_links {
namespace {

char own_typed_text[80] = {};

D3DFont::SDescription gothic_font() {
  D3DFont::SDescription description{};
  LOGFONTA& font = description.logFont;
  font.lfHeight = 13;
  font.lfWeight = 400;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  std::strncpy(font.lfFaceName, "ＭＳ ゴシック", sizeof font.lfFaceName - 1);
  return description;
}

template <class Question>
auto ask_input(Question question, decltype(question(InputSnapshot{})) otherwise) {
  platform::sync::LockGuard guard(DIApplication::Lock());
  const DIApplication* application = DIApplication::Instance();
  return application ? question(application->snapshot()) : otherwise;
}

shell_links_t default_shell() {
  shell_links_t links;
  links.main_window = [] { return HWND{}; };
  links.active_window = [] { return platform::win::GetForegroundWindow(); };
  links.foreground_window = [] { return platform::win::GetForegroundWindow(); };
  links.pause_inactive = [] { return false; };
  links.immediate_present = [] { return false; };
  links.texture_filter_2d = [] { return 0; };
  links.content_rect = [] { return platform::win::RECT{0, 0, 1280, 720}; };
  links.back_buffer_size = [] { return std::pair<int, int>(1280, 720); };
  links.paused = [] { return false; };
  links.typed_text = [] { return own_typed_text; };
  links.toplevel_menu_count = [] { return 0; };
  links.set_cursor_type = [](int) {};
  links.post_system_menu = [] {};
  links.empty_sound_cache = [] {
    if (velkor::sound::cache_size() != 0) velkor::sound::reset_cache();
  };
  links.play_effect = [](const char* name) { velkor::sound::play(name, 1.0f, 0.0f, nullptr); };
  links.default_font = gothic_font;
  return links;
}

input_links_t default_input() {
  input_links_t links;
  links.key_down = [](uint32_t key) {
    return ask_input([key](const InputSnapshot& s) { return key <= 255 && (s.keys[key] & kInputDown) != 0; },
                     false);
  };
  links.input_frame = [] { return ask_input([](const InputSnapshot& s) { return s.poll_serial; }, 0); };
  links.advance_clock = [](double seconds) { DIApplication::AdvanceClock(seconds); };
  links.poll = [] { DIApplication::Poll(); };
  links.pad_system_button_pushed = [] {
    return ask_input(
        [](const InputSnapshot& s) {
          const uint8_t now = s.pad.joystick.buttons[9];
          return (now & kInputDown) != 0 && now != s.previous_pad.joystick.buttons[9];
        },
        false);
  };
  links.sync_key_state = [](bool clear) { DIApplication::SyncKeyState(clear); };
  links.skip_key_down = [] { return IsSkipKeyDown(); };
  links.trigger_state = [] { return DIApplication::GetTriggerState(); };
  links.pad_button_down = [](int button) { return button >= 0 && PadButtonDown(static_cast<uint32_t>(button)); };
  return links;
}

script_links_t default_script() {
  script_links_t links;
  links.call_script = [](const char*, const char*) { return false; };
  links.default_step_script = [] { return velkor::basic_string_t<char>(); };
  links.lua_state = []() -> void* { return nullptr; };
  links.collect_garbage = [] {};
  links.skip_mode_on = [] { return false; };
  links.toggle_skip = [] {};
  return links;
}

shell_links_t& shell_store() {
  static shell_links_t links = default_shell();
  return links;
}
input_links_t& input_store() {
  static input_links_t links = default_input();
  return links;
}
script_links_t& script_store() {
  static script_links_t links = default_script();
  return links;
}

template <class F>
void take(F& into, F& from) {
  if (from) into = std::move(from);
}

}  // namespace

void set_shell_links(shell_links_t links) {
  shell_links_t& s = shell_store();
  take(s.main_window, links.main_window);
  take(s.active_window, links.active_window);
  take(s.foreground_window, links.foreground_window);
  take(s.pause_inactive, links.pause_inactive);
  take(s.immediate_present, links.immediate_present);
  take(s.texture_filter_2d, links.texture_filter_2d);
  take(s.content_rect, links.content_rect);
  take(s.back_buffer_size, links.back_buffer_size);
  take(s.paused, links.paused);
  take(s.typed_text, links.typed_text);
  take(s.toplevel_menu_count, links.toplevel_menu_count);
  take(s.set_cursor_type, links.set_cursor_type);
  take(s.post_system_menu, links.post_system_menu);
  take(s.empty_sound_cache, links.empty_sound_cache);
  take(s.play_effect, links.play_effect);
  take(s.default_font, links.default_font);
}

void set_input_links(input_links_t links) {
  input_links_t& s = input_store();
  take(s.key_down, links.key_down);
  take(s.input_frame, links.input_frame);
  take(s.advance_clock, links.advance_clock);
  take(s.poll, links.poll);
  take(s.pad_system_button_pushed, links.pad_system_button_pushed);
  take(s.sync_key_state, links.sync_key_state);
  take(s.skip_key_down, links.skip_key_down);
  take(s.trigger_state, links.trigger_state);
  take(s.pad_button_down, links.pad_button_down);
}

void set_script_links(script_links_t links) {
  script_links_t& s = script_store();
  take(s.call_script, links.call_script);
  take(s.default_step_script, links.default_step_script);
  take(s.lua_state, links.lua_state);
  take(s.collect_garbage, links.collect_garbage);
  take(s.skip_mode_on, links.skip_mode_on);
  take(s.toggle_skip, links.toggle_skip);
}

void restore_default_links() {
  shell_store() = default_shell();
  input_store() = default_input();
  script_store() = default_script();
}

const shell_links_t& shell() { return shell_store(); }
const input_links_t& input() { return input_store(); }
const script_links_t& script() { return script_store(); }

}  // namespace velkor::scene_links
