/*
 * Holds the scene's callbacks in three function-local tables (shell, input, script), each filled
 * with defaults on first use. A setter builds a fresh set of defaults and passes every member
 * through part_installer, which chooses between the caller's function, the one installed before
 * and the default. The names of installed members sit in one set shared by the three records, so
 * several calls can each fill a part of one record. Readers get const references to the tables and
 * see later installs through them.
 */
#include "scene/links/scene_links.h"

#include <cstring>
#include <set>
#include <string>

#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "device/sound/sound_cache.h"
#include "device/sound/sound_play.h"
#include "platform/win/window.h"
#include "vlib/links_record.h"

namespace velkor::scene_links {
namespace {

// The default typed_text link hands out a writable pointer to this buffer, so it has static
// lifetime. It is zero-filled and reads as an empty string until someone writes to it.
char own_typed_text[80] = {};

D3DFont::SDescription gothic_font() {
  D3DFont::SDescription description{};
  LOGFONTA& font = description.logFont;
  font.lfHeight = 13;
  font.lfWeight = 400;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  // Copies at most one byte less than the array holds; the value-initialised last byte stays zero
  // and ends the string even if the name is cut.
  std::strncpy(font.lfFaceName, "ＭＳ ゴシック", sizeof font.lfFaceName - 1);
  return description;
}

// Runs `question` on the input snapshot, or gives `otherwise` when there is no input object. The
// decltype is never evaluated; it makes the question's own result type the type of the fallback,
// so a literal 0 converts to it. A question should return a plain value, not a pointer into the
// snapshot, because the lock ends with this call.
template <class Question>
auto ask_input(Question question, decltype(question(InputSnapshot{})) otherwise) {
  // Taken before the instance is looked up, so the null test and the reading of the snapshot
  // happen under one lock.
  platform::sync::LockGuard guard(DIApplication::Lock());
  const DIApplication* application = DIApplication::Instance();
  return application ? question(application->snapshot()) : otherwise;
}

// Makes a new record on each call, because set_shell_links moves the members out of the one it
// gets.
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
  links.typed_with_console_key = [] { return false; };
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
    // The range test must come first: key 300 gives false without indexing the table.
    return ask_input([key](const InputSnapshot& s) { return key <= 255 && (s.keys[key] & kInputDown) != 0; },
                     false);
  };
  links.input_frame = [] { return ask_input([](const InputSnapshot& s) { return s.poll_serial; }, 0); };
  links.advance_clock = [](double seconds) { DIApplication::AdvanceClock(seconds); };
  links.poll = [] { DIApplication::Poll(); };
  links.pad_system_button_pushed = [] {
    return ask_input(
        [](const InputSnapshot& s) {
          // Newly down means down now and a byte that differs from the previous poll's. A button
          // held over two polls with the same byte gives false the second time.
          const uint8_t now = s.pad.joystick.buttons[9];
          return (now & kInputDown) != 0 && now != s.previous_pad.joystick.buttons[9];
        },
        false);
  };
  links.sync_key_state = [](bool clear) { DIApplication::SyncKeyState(clear); };
  links.skip_key_down = [] { return IsSkipKeyDown(); };
  links.trigger_state = [] { return DIApplication::GetTriggerState(); };
  // The sign is tested before the cast, since -1 would turn into 4294967295.
  links.pad_button_down = [](int button) { return button >= 0 && PadButtonDown(static_cast<uint32_t>(button)); };
  return links;
}

// Here has_label says yes to any label while call_script reports that nothing started, so a true
// from has_label does not promise that a start will succeed.
script_links_t default_script() {
  script_links_t links;
  links.call_script = [](const char*, const char*) { return false; };
  links.default_step_script = [] { return velkor::basic_string_t<char>(); };
  links.lua_state = []() -> void* { return nullptr; };
  links.collect_garbage = [] {};
  links.skip_mode_on = [] { return false; };
  links.toggle_skip = [] {};
  links.clear_auto_mode = [] {};
  links.has_label = [](const char*, const char*) { return true; };
  return links;
}

// Built on the first call rather than at program start, so code that runs during static
// initialisation already finds the defaults. The two stores below work the same way.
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

// Holds names such as "scene_links::shell_links_t.paused"; the record prefix keeps members of
// different records apart. Names stay until restore_default_links clears them.
std::set<std::string>& installed_members() {
  static std::set<std::string> members;
  return members;
}

// The shell and the script host each install their own part of a record: a member not given
// keeps what an earlier part installed, or else its stand-in, which logs when it is called.
class part_installer {
 public:
  // Keeps the pointer, not a copy, so the text must outlive the installer; the setters pass string
  // literals.
  explicit part_installer(const char* record) : record_(record), install_(record) {}

  // A given function is noted by name and installed. For example, if one call gives just `paused`
  // and a second just `main_window`, the second finds `paused` in the set and leaves it alone.
  template <class F>
  void operator()(const char* member, F& into, F& from, F stand_in) {
    const std::string name = std::string(record_) + "." + member;
    if (from) {
      installed_members().insert(name);
    } else if (installed_members().count(name) != 0) {
      return;
    }
    install_(member, into, from, std::move(stand_in));
  }

 private:
  const char* record_;
  links_record::Installer install_;
};

}  // namespace

// Takes the record by value because part_installer needs modifiable members. Each string is the
// key under which a member is remembered, so it must be unique within the record and stay the same
// between calls.
void set_shell_links(shell_links_t links) {
  shell_links_t& s = shell_store();
  shell_links_t d = default_shell();
  part_installer take("scene_links::shell_links_t");
  take("main_window", s.main_window, links.main_window, std::move(d.main_window));
  take("active_window", s.active_window, links.active_window, std::move(d.active_window));
  take("foreground_window", s.foreground_window, links.foreground_window, std::move(d.foreground_window));
  take("pause_inactive", s.pause_inactive, links.pause_inactive, std::move(d.pause_inactive));
  take("immediate_present", s.immediate_present, links.immediate_present, std::move(d.immediate_present));
  take("texture_filter_2d", s.texture_filter_2d, links.texture_filter_2d, std::move(d.texture_filter_2d));
  take("content_rect", s.content_rect, links.content_rect, std::move(d.content_rect));
  take("back_buffer_size", s.back_buffer_size, links.back_buffer_size, std::move(d.back_buffer_size));
  take("paused", s.paused, links.paused, std::move(d.paused));
  take("typed_text", s.typed_text, links.typed_text, std::move(d.typed_text));
  take("typed_with_console_key", s.typed_with_console_key, links.typed_with_console_key,
       std::move(d.typed_with_console_key));
  take("toplevel_menu_count", s.toplevel_menu_count, links.toplevel_menu_count, std::move(d.toplevel_menu_count));
  take("set_cursor_type", s.set_cursor_type, links.set_cursor_type, std::move(d.set_cursor_type));
  take("post_system_menu", s.post_system_menu, links.post_system_menu, std::move(d.post_system_menu));
  take("empty_sound_cache", s.empty_sound_cache, links.empty_sound_cache, std::move(d.empty_sound_cache));
  take("play_effect", s.play_effect, links.play_effect, std::move(d.play_effect));
  take("default_font", s.default_font, links.default_font, std::move(d.default_font));
}
// The record holds nothing but std::function members of equal size, so the division counts them. A
// new member stops the build here; add its take line above together with the new number.
static_assert(sizeof(shell_links_t) == 17 * sizeof(std::function<void()>), "every member is installed above");

void set_input_links(input_links_t links) {
  input_links_t& s = input_store();
  input_links_t d = default_input();
  part_installer take("scene_links::input_links_t");
  take("key_down", s.key_down, links.key_down, std::move(d.key_down));
  take("input_frame", s.input_frame, links.input_frame, std::move(d.input_frame));
  take("advance_clock", s.advance_clock, links.advance_clock, std::move(d.advance_clock));
  take("poll", s.poll, links.poll, std::move(d.poll));
  take("pad_system_button_pushed", s.pad_system_button_pushed, links.pad_system_button_pushed, std::move(d.pad_system_button_pushed));
  take("sync_key_state", s.sync_key_state, links.sync_key_state, std::move(d.sync_key_state));
  take("skip_key_down", s.skip_key_down, links.skip_key_down, std::move(d.skip_key_down));
  take("trigger_state", s.trigger_state, links.trigger_state, std::move(d.trigger_state));
  take("pad_button_down", s.pad_button_down, links.pad_button_down, std::move(d.pad_button_down));
}
static_assert(sizeof(input_links_t) == 9 * sizeof(std::function<void()>), "every member is installed above");

void set_script_links(script_links_t links) {
  script_links_t& s = script_store();
  script_links_t d = default_script();
  part_installer take("scene_links::script_links_t");
  take("call_script", s.call_script, links.call_script, std::move(d.call_script));
  take("default_step_script", s.default_step_script, links.default_step_script, std::move(d.default_step_script));
  take("lua_state", s.lua_state, links.lua_state, std::move(d.lua_state));
  take("collect_garbage", s.collect_garbage, links.collect_garbage, std::move(d.collect_garbage));
  take("skip_mode_on", s.skip_mode_on, links.skip_mode_on, std::move(d.skip_mode_on));
  take("toggle_skip", s.toggle_skip, links.toggle_skip, std::move(d.toggle_skip));
  take("clear_auto_mode", s.clear_auto_mode, links.clear_auto_mode, std::move(d.clear_auto_mode));
  take("has_label", s.has_label, links.has_label, std::move(d.has_label));
}
static_assert(sizeof(script_links_t) == 8 * sizeof(std::function<void()>), "every member is installed above");

// Gives a separate copy that the caller may alter before installing it. Every member is filled, so
// passing it to set_shell_links marks all of them as installed, and later partial installs keep
// them.
shell_links_t device_shell_links() { return default_shell(); }
input_links_t device_input_links() { return default_input(); }

// The names must go along with the tables: a name left behind would make the next partial install
// take a default for an installed link and skip it. The tables are assigned in place, so
// references from the getters stay valid.
void restore_default_links() {
  installed_members().clear();
  shell_store() = default_shell();
  input_store() = default_input();
  script_store() = default_script();
}

// The reference stays good for the program's life; a copied link would miss later installs.
const shell_links_t& shell() { return shell_store(); }
const input_links_t& input() { return input_store(); }
const script_links_t& script() { return script_store(); }

}  // namespace velkor::scene_links
