/*
 * Replaces the services that the scene reaches through its links with fakes a test can steer and
 * inspect. ScopedFakes installs lambdas that read and write its public shell, input and script
 * members, so a test sets a field to choose an answer and reads a counter or list to see what was
 * called. Its constructor starts from the default links and an empty core registry, and its
 * destructor puts both back. The lambdas hold a pointer to the ScopedFakes object, so it has to
 * stay alive while scene code runs.
 */
#pragma once
// A settable shell, input object and script host for the scene's tests, installed through the
// scene's links and restored to the defaults afterwards.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "device/input/input_info.h"
#include "scene/core/core_registry.h"
#include "scene/links/scene_links.h"

namespace scene_test {

// Its address is what matters: cast to HWND it gives a non-null handle, and being inline it has
// the same address in every translation unit.
inline int fake_window_object;
inline HWND FakeMainWindow() { return reinterpret_cast<HWND>(&fake_window_object); }

struct FakeShell {
  // Answers both the active and the foreground window link. It starts as the main window, so the
  // game counts as being in front until a test changes it.
  HWND active = FakeMainWindow();
  bool pause_inactive = false;
  platform::win::RECT content{0, 0, 1280, 720};
  int width = 1280;
  int height = 720;
  char typed[80] = {};
  int toplevel_menus = 0;
  std::vector<int> cursor_types;
  int system_menu_posts = 0;
  int sound_cache_empties = 0;
  std::vector<std::string> effects;
  int filter_setting = 0;

  void type(const char* text) {
    // Copies at most 79 bytes and leaves typed[79] alone, which starts as zero, so longer text is
    // cut but still terminated.
    std::strncpy(typed, text, sizeof typed - 1);
  }
};

struct FakeInput {
  std::array<bool, 256> keys{};
  int32_t frame = 1;
  int polls = 0;
  double clock = 0.0;
  bool skip = false;
  bool pad_system = false;
  int trigger = 0;
  std::array<bool, 16> pad{};
  // Holds the clear flag of every key state sync in call order, so its size is also the number of
  // syncs.
  std::vector<bool> syncs;
};

struct FakeScript {
  std::vector<std::string> calls;  // "path|label", "(null)|label" for the top frame's script
  bool start_succeeds = true;
  bool skip_mode = false;
  int skip_toggles = 0;
  int collections = 0;
  void* state = nullptr;
  std::string default_script;
};

// Installs the fakes for one test; the defaults come back at the end.
class ScopedFakes {
 public:
  ScopedFakes() {
    using namespace velkor::scene_links;
    // Links that the code below does not set keep their defaults instead of something an earlier
    // test installed.
    restore_default_links();
    shell_links_t s;
    s.main_window = [] { return FakeMainWindow(); };
    s.active_window = [this] { return shell.active; };
    s.foreground_window = [this] { return shell.active; };
    s.pause_inactive = [this] { return shell.pause_inactive; };
    s.immediate_present = [] { return false; };
    s.texture_filter_2d = [this] { return shell.filter_setting; };
    s.content_rect = [this] { return shell.content; };
    s.back_buffer_size = [this] { return std::pair<int, int>(shell.width, shell.height); };
    s.typed_text = [this] { return shell.typed; };
    s.toplevel_menu_count = [this] { return shell.toplevel_menus; };
    s.set_cursor_type = [this](int type) { shell.cursor_types.push_back(type); };
    s.post_system_menu = [this] { ++shell.system_menu_posts; };
    s.empty_sound_cache = [this] { ++shell.sound_cache_empties; };
    s.play_effect = [this](const char* name) { shell.effects.push_back(name); };
    set_shell_links(std::move(s));

    input_links_t i;
    // The bound check comes first, so a key code of 256 or more reads as not pressed instead of
    // indexing past the array.
    i.key_down = [this](uint32_t key) { return key < 256 && input.keys[key]; };
    i.input_frame = [this] { return input.frame; };
    i.advance_clock = [this](double seconds) { input.clock += seconds; };
    // A poll also moves the frame number on, so code that compares frame numbers sees fresh input
    // after it.
    i.poll = [this] {
      ++input.polls;
      ++input.frame;
    };
    i.pad_system_button_pushed = [this] { return input.pad_system; };
    i.sync_key_state = [this](bool clear) { input.syncs.push_back(clear); };
    i.skip_key_down = [this] { return input.skip; };
    i.trigger_state = [this] { return input.trigger; };
    i.pad_button_down = [this](int button) { return button >= 0 && button < 16 && input.pad[button]; };
    set_input_links(std::move(i));

    script_links_t c;
    c.call_script = [this](const char* path, const char* label) {
      // Recorded before the result is returned, so refused starts appear in calls as well. A null
      // path is written as "(null)", but label is appended directly and must not be null.
      script.calls.push_back(std::string(path ? path : "(null)") + "|" + label);
      return script.start_succeeds;
    };
    c.default_step_script = [this] { return velkor::basic_string_t<char>(script.default_script.c_str()); };
    c.lua_state = [this] { return script.state; };
    c.collect_garbage = [this] { ++script.collections; };
    c.skip_mode_on = [this] { return script.skip_mode; };
    c.toggle_skip = [this] {
      ++script.skip_toggles;
      script.skip_mode = !script.skip_mode;
    };
    set_script_links(std::move(c));

    // The cursor code has a link set of its own. This rectangle is fixed and does not follow
    // shell.content.
    velkor::input_info::shell_links_t cursor_links;
    cursor_links.content_rect = [] { return platform::win::RECT{0, 0, 1280, 720}; };
    velkor::input_info::set_shell_links(cursor_links);
    reset_registry();
  }
  ~ScopedFakes() {
    velkor::scene_links::restore_default_links();
    velkor::input_info::set_shell_links({});
    reset_registry();
  }
  // A copy would leave the installed lambdas pointing at the first object, and the destruction of
  // either one would reset the links for both.
  ScopedFakes(const ScopedFakes&) = delete;
  ScopedFakes& operator=(const ScopedFakes&) = delete;

  // The registry is global, so cores and cursor requests would otherwise carry over from one test
  // to the next.
  static void reset_registry() {
    auto& r = velkor::core::registry();
    r.cores.clear();
    r.requests.reset();
    r.cursor_type = 0;
    r.requested = false;
  }

  FakeShell shell;
  FakeInput input;
  FakeScript script;
};

}  // namespace scene_test
