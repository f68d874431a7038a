#include "script/choices/choice_services.h"

#include <climits>
#include <utility>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/win/cursor.h"
#include "vlib/links_record.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kSoundResourceKind = 8;

choice_services_t Defaults() {
  choice_services_t s;
  s.play_sound_effect = [](const char* name) {
    const auto& settings = velkor::sound::volume_settings();
    // sound_level may itself be unset; 10000 is used then. The subtraction below maps an
    // AttenuateVolume() result of 10000 to 0 and one of 0 to -10000.
    const int level = settings.sound_level ? settings.sound_level() : 10000;
    PlaySoundFile(GetResourcePathA(kSoundResourceKind, name), AttenuateVolume(level) - 10000, 0, 1.0f);
  };
  s.main_window = [] { return HWND{}; };
  s.mouse_position = [] { return platform::win::POINT{INT_MIN, INT_MIN}; };
  s.set_cursor_type = [](int) {};
  s.place_cursor = [](platform::win::POINT client) {
    const HWND window = ChoiceServices().main_window();
    if (window) platform::win::ClientToScreen(window, &client);
    platform::win::SetCursorPos(client.x, client.y);
    ChoiceServices().cancel_cursor_glide();
  };
  s.cancel_cursor_glide = [] {};
  s.cursor_auto_move = [] { return false; };
  s.modal_loop = [] { return false; };
  s.toplevel_layer_visible = [] { return false; };
  s.layout_message_window = [] {};
  s.message_buttons_top = [](int*) { return false; };
  s.open_message_window_now = [] {};
  s.close_message_window_now = [] {};
  s.set_enter_cursor_visible = [](bool) {};
  s.flush_queued_lines = [] {};
  s.choice_closed = [] {};
  s.open_backlog_by_key = [] {};
  s.input_guard_running = [] { return false; };
  s.mark_save_point = [] {};
  return s;
}

void Install(choice_services_t& t, choice_services_t s) {
  choice_services_t d = Defaults();
  links_record::Installer install("choice_services_t");
  install("play_sound_effect", t.play_sound_effect, s.play_sound_effect, std::move(d.play_sound_effect));
  install("main_window", t.main_window, s.main_window, std::move(d.main_window));
  install("mouse_position", t.mouse_position, s.mouse_position, std::move(d.mouse_position));
  install("set_cursor_type", t.set_cursor_type, s.set_cursor_type, std::move(d.set_cursor_type));
  install("place_cursor", t.place_cursor, s.place_cursor, std::move(d.place_cursor));
  install("cancel_cursor_glide", t.cancel_cursor_glide, s.cancel_cursor_glide, std::move(d.cancel_cursor_glide));
  install("cursor_auto_move", t.cursor_auto_move, s.cursor_auto_move, std::move(d.cursor_auto_move));
  install("modal_loop", t.modal_loop, s.modal_loop, std::move(d.modal_loop));
  install("toplevel_layer_visible", t.toplevel_layer_visible, s.toplevel_layer_visible,
          std::move(d.toplevel_layer_visible));
  install("layout_message_window", t.layout_message_window, s.layout_message_window,
          std::move(d.layout_message_window));
  install("message_buttons_top", t.message_buttons_top, s.message_buttons_top, std::move(d.message_buttons_top));
  install("open_message_window_now", t.open_message_window_now, s.open_message_window_now,
          std::move(d.open_message_window_now));
  install("close_message_window_now", t.close_message_window_now, s.close_message_window_now,
          std::move(d.close_message_window_now));
  install("set_enter_cursor_visible", t.set_enter_cursor_visible, s.set_enter_cursor_visible,
          std::move(d.set_enter_cursor_visible));
  install("flush_queued_lines", t.flush_queued_lines, s.flush_queued_lines, std::move(d.flush_queued_lines));
  install("choice_closed", t.choice_closed, s.choice_closed, std::move(d.choice_closed));
  install("open_backlog_by_key", t.open_backlog_by_key, s.open_backlog_by_key, std::move(d.open_backlog_by_key));
  install("input_guard_running", t.input_guard_running, s.input_guard_running, std::move(d.input_guard_running));
  install("mark_save_point", t.mark_save_point, s.mark_save_point, std::move(d.mark_save_point));
}

// The initialiser must not reach Services() again while it runs, so Defaults() may refer to the
// table only inside lambdas that are called later.
choice_services_t& Services() {
  static choice_services_t services = [] {
    choice_services_t installed;
    Install(installed, {});
    return installed;
  }();
  return services;
}

}  // namespace

// Counts members by size, which relies on std::function having one size for all signatures. A
// twentieth member stops the build until the number is raised, the moment to extend Install() too.
static_assert(sizeof(choice_services_t) == 19 * sizeof(std::function<void()>), "every member is installed above");

void SetChoiceServices(choice_services_t s) { Install(Services(), std::move(s)); }

const choice_services_t& ChoiceServices() { return Services(); }
