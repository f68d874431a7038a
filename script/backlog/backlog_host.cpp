#include "script/backlog/backlog_host.h"

#include <utility>

#include "device/sound/sound_play.h"
#include "scene/process/process_stack.h"
#include "script/backlog/backlog_row_layout.h"
#include "script/backlog/backlog_window.h"
#include "script/message/bound_keys.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"

namespace {

struct DefaultStore {
  int layer_states[2] = {0, 0};
  bool name_plate = false;
};

DefaultStore& Store() {
  static DefaultStore store;
  return store;
}

bool DefaultLogButtonEnabled() {
  return IsTopProcess("Script") && !BacklogHost().toplevel_menu_open() && !BacklogHost().save_load_menu_open() &&
         !g_ScenarioModes.frozen && g_SystemFlags[kDisableLog] == 0 && !GetMessageWindow().log.empty();
}

// The bar's LOG button pressed with activation: opens a closed backlog when LOG is enabled.
void DefaultPressLogButton() {
  const backlog_host_links_t& host = BacklogHost();
  if (!IsBacklogOpen() && host.log_button_enabled()) {
    OpenBacklog(false);
    host.play_effect("se001");
  } else {
    host.play_effect("se003");
  }
}

backlog_host_links_t DefaultLinks() {
  backlog_host_links_t links;
  links.play_effect = [](const char* name) { velkor::sound::play(name, 1.0f, 0.0f, nullptr); };
  links.voice_skip = [] { return false; };
  links.page_waiting = [] { return false; };
  links.toplevel_menu_open = [] { return false; };
  links.save_load_menu_open = [] { return false; };
  links.scenario_locked = [] { return false; };
  links.choice_listed = [] { return false; };
  links.log_button_enabled = DefaultLogButtonEnabled;
  links.press_log_button = DefaultPressLogButton;
  links.refresh_button_enables = [] {};
  links.update_mode_indicator = [] {};
  links.clear_choice_hover = [] {};
  links.layer_state = [](int layer) { return layer == 0 || layer == 1 ? Store().layer_states[layer] : 0; };
  links.set_layer_state = [](int layer, int state) {
    if (layer == 0 || layer == 1) Store().layer_states[layer] = state;
  };
  links.linked_layers = [] { return false; };
  links.name_plate = [] { return Store().name_plate; };
  links.set_name_plate = [](bool shown) { Store().name_plate = shown; };
  links.set_bar_hide_timer = [](double) {};
  links.start_input_guard = [](double) {};
  links.start_consume_guard = [](double) {};
  links.pointer_in_use = [] { return true; };
  links.set_cursor_type = [](int) {};
  links.refresh_window_hover = [] {};
  links.set_voice_replayed = [] {};
  links.decide_pushed = [] { return BoundKeyPushed(kDecideBinding); };
  links.cancel_pushed = [] { return BoundKeyPushed(kCancelBinding); };
  links.layout_row = LayoutBacklogRow;
  return links;
}

backlog_host_links_t& Links() {
  static backlog_host_links_t links = DefaultLinks();
  return links;
}

template <typename F>
void Take(F& target, F& source, const F& fallback) {
  target = source ? std::move(source) : fallback;
}

}  // namespace

void SetBacklogHostLinks(backlog_host_links_t links) {
  const backlog_host_links_t fallback = DefaultLinks();
  backlog_host_links_t& t = Links();
  Take(t.play_effect, links.play_effect, fallback.play_effect);
  Take(t.voice_skip, links.voice_skip, fallback.voice_skip);
  Take(t.page_waiting, links.page_waiting, fallback.page_waiting);
  Take(t.toplevel_menu_open, links.toplevel_menu_open, fallback.toplevel_menu_open);
  Take(t.save_load_menu_open, links.save_load_menu_open, fallback.save_load_menu_open);
  Take(t.scenario_locked, links.scenario_locked, fallback.scenario_locked);
  Take(t.choice_listed, links.choice_listed, fallback.choice_listed);
  Take(t.log_button_enabled, links.log_button_enabled, fallback.log_button_enabled);
  Take(t.press_log_button, links.press_log_button, fallback.press_log_button);
  Take(t.refresh_button_enables, links.refresh_button_enables, fallback.refresh_button_enables);
  Take(t.update_mode_indicator, links.update_mode_indicator, fallback.update_mode_indicator);
  Take(t.clear_choice_hover, links.clear_choice_hover, fallback.clear_choice_hover);
  Take(t.layer_state, links.layer_state, fallback.layer_state);
  Take(t.set_layer_state, links.set_layer_state, fallback.set_layer_state);
  Take(t.linked_layers, links.linked_layers, fallback.linked_layers);
  Take(t.name_plate, links.name_plate, fallback.name_plate);
  Take(t.set_name_plate, links.set_name_plate, fallback.set_name_plate);
  Take(t.set_bar_hide_timer, links.set_bar_hide_timer, fallback.set_bar_hide_timer);
  Take(t.start_input_guard, links.start_input_guard, fallback.start_input_guard);
  Take(t.start_consume_guard, links.start_consume_guard, fallback.start_consume_guard);
  Take(t.pointer_in_use, links.pointer_in_use, fallback.pointer_in_use);
  Take(t.set_cursor_type, links.set_cursor_type, fallback.set_cursor_type);
  Take(t.refresh_window_hover, links.refresh_window_hover, fallback.refresh_window_hover);
  Take(t.set_voice_replayed, links.set_voice_replayed, fallback.set_voice_replayed);
  Take(t.decide_pushed, links.decide_pushed, fallback.decide_pushed);
  Take(t.cancel_pushed, links.cancel_pushed, fallback.cancel_pushed);
  Take(t.layout_row, links.layout_row, fallback.layout_row);
}

const backlog_host_links_t& BacklogHost() { return Links(); }

void ResetBacklogHostStore() { Store() = DefaultStore(); }
