/*
 * Holds the one set of callbacks through which the backlog reaches its surroundings, and supplies
 * a default for each. The set is created on first use with the defaults in place, so BacklogHost
 * can be called before SetBacklogHostLinks. Default layer states and the name plate live in a
 * separate store, which ResetBacklogHostStore clears without touching the callbacks. The default
 * LOG button functions call back through BacklogHost, so they follow whatever answers are
 * installed at the time.
 */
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
#include "vlib/links_record.h"

namespace {

// Starts with both layers at state 0 and the name plate hidden; it is used only by the default
// callbacks, so installed ones leave it unchanged.
struct DefaultStore {
  int layer_states[2] = {0, 0};
  bool name_plate = false;
};

DefaultStore& Store() {
  static DefaultStore store;
  return store;
}

// Needs all of these at once: "Script" as the top process, neither menu open, the scenario not
// frozen, the kDisableLog flag at 0 and at least one logged message. The menus are asked through
// BacklogHost(), so real answers count even where this default rule is still in use.
bool DefaultLogButtonEnabled() {
  return IsTopProcess("Script") && !BacklogHost().toplevel_menu_open() && !BacklogHost().save_load_menu_open() &&
         !g_ScenarioModes.frozen && g_SystemFlags[kDisableLog] == 0 && !GetMessageWindow().log.empty();
}

// The bar's LOG button pressed with activation: opens a closed backlog when LOG is enabled.
void DefaultPressLogButton() {
  const backlog_host_links_t& host = BacklogHost();
  // Asks the installed enable rule rather than DefaultLogButtonEnabled directly, so a replaced
  // rule also governs this default press. An already open backlog takes the refusal branch and its
  // other sound.
  if (!IsBacklogOpen() && host.log_button_enabled()) {
    OpenBacklog(false);
    host.play_effect("se001");
  } else {
    host.play_effect("se003");
  }
}

// Queries without a store mostly answer false and notifications do nothing, but sounds, the decide
// and cancel keys and the row layout do real work, so a backlog without a host can still be shown
// and operated.
backlog_host_links_t DefaultBacklogLinks() {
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
  // Only layers 0 and 1 are stored. Any other number reads as 0 and is ignored when set, which
  // keeps the index inside the two-element array.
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

// Goes through the record member by member, handing over the target, the given callback and a
// default for when none was given. The name, target, given and default in a call must all belong
// to the same member; many members share a signature, so the compiler would accept a mix-up.
void Install(backlog_host_links_t& target, backlog_host_links_t given) {
  // The defaults are built anew for each installation because their members are moved out below.
  backlog_host_links_t stand_in = DefaultBacklogLinks();
  links_record::Installer install("backlog_host_links_t");
  install("play_effect", target.play_effect, given.play_effect, std::move(stand_in.play_effect));
  install("voice_skip", target.voice_skip, given.voice_skip, std::move(stand_in.voice_skip));
  install("page_waiting", target.page_waiting, given.page_waiting, std::move(stand_in.page_waiting));
  install("toplevel_menu_open", target.toplevel_menu_open, given.toplevel_menu_open,
          std::move(stand_in.toplevel_menu_open));
  install("save_load_menu_open", target.save_load_menu_open, given.save_load_menu_open,
          std::move(stand_in.save_load_menu_open));
  install("scenario_locked", target.scenario_locked, given.scenario_locked, std::move(stand_in.scenario_locked));
  install("choice_listed", target.choice_listed, given.choice_listed, std::move(stand_in.choice_listed));
  install("log_button_enabled", target.log_button_enabled, given.log_button_enabled,
          std::move(stand_in.log_button_enabled));
  install("press_log_button", target.press_log_button, given.press_log_button, std::move(stand_in.press_log_button));
  install("refresh_button_enables", target.refresh_button_enables, given.refresh_button_enables,
          std::move(stand_in.refresh_button_enables));
  install("update_mode_indicator", target.update_mode_indicator, given.update_mode_indicator,
          std::move(stand_in.update_mode_indicator));
  install("clear_choice_hover", target.clear_choice_hover, given.clear_choice_hover,
          std::move(stand_in.clear_choice_hover));
  install("layer_state", target.layer_state, given.layer_state, std::move(stand_in.layer_state));
  install("set_layer_state", target.set_layer_state, given.set_layer_state, std::move(stand_in.set_layer_state));
  install("linked_layers", target.linked_layers, given.linked_layers, std::move(stand_in.linked_layers));
  install("name_plate", target.name_plate, given.name_plate, std::move(stand_in.name_plate));
  install("set_name_plate", target.set_name_plate, given.set_name_plate, std::move(stand_in.set_name_plate));
  install("set_bar_hide_timer", target.set_bar_hide_timer, given.set_bar_hide_timer,
          std::move(stand_in.set_bar_hide_timer));
  install("start_input_guard", target.start_input_guard, given.start_input_guard,
          std::move(stand_in.start_input_guard));
  install("start_consume_guard", target.start_consume_guard, given.start_consume_guard,
          std::move(stand_in.start_consume_guard));
  install("pointer_in_use", target.pointer_in_use, given.pointer_in_use, std::move(stand_in.pointer_in_use));
  install("set_cursor_type", target.set_cursor_type, given.set_cursor_type, std::move(stand_in.set_cursor_type));
  install("refresh_window_hover", target.refresh_window_hover, given.refresh_window_hover,
          std::move(stand_in.refresh_window_hover));
  install("set_voice_replayed", target.set_voice_replayed, given.set_voice_replayed,
          std::move(stand_in.set_voice_replayed));
  install("decide_pushed", target.decide_pushed, given.decide_pushed, std::move(stand_in.decide_pushed));
  install("cancel_pushed", target.cancel_pushed, given.cancel_pushed, std::move(stand_in.cancel_pushed));
  install("layout_row", target.layout_row, given.layout_row, std::move(stand_in.layout_row));
}

// The initialiser installs an empty record, which leaves the defaults in charge. It must not call
// BacklogHost(), directly or through a callback: that would re-enter the initialisation of this
// static, which is undefined. The defaults that use BacklogHost() do so only when they are called.
backlog_host_links_t& BacklogLinks() {
  static backlog_host_links_t links = [] {
    backlog_host_links_t installed;
    Install(installed, {});
    return installed;
  }();
  return links;
}

}  // namespace

// Ties the 27 install calls to the size of the record. A 28th callback stops the build here until
// it has an install line, a default and a raised count.
static_assert(sizeof(backlog_host_links_t) == 27 * sizeof(std::function<void()>), "every member is installed above");

// Writes into the existing record instead of creating another, so a reference obtained earlier
// from BacklogHost() sees the new callbacks.
void SetBacklogHostLinks(backlog_host_links_t links) { Install(BacklogLinks(), std::move(links)); }

const backlog_host_links_t& BacklogHost() { return BacklogLinks(); }

// Puts back only the stored layer states and name plate; callbacks set through SetBacklogHostLinks
// stay installed.
void ResetBacklogHostStore() { Store() = DefaultStore(); }
