/*
 * Runs the controller node that decides when the player may act in a battle. Readiness is built up
 * in layers: the turn counters must match, the view's queues must be finished, no box or scenario
 * step may be pending and the cooldown must be over. update_phase stores that state as flags, and
 * input reads them while it passes each frame through queued work, script events and the command
 * hooks. The node ends itself once a result is known. install_main_node connects all this to the
 * battle controller.
 */
#include "battle/main/main.h"

#include <sstream>
#include <utility>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle_records/direction_name.h"
#include "battle/main/command_hooks.h"
#include "battle/main/device_input.h"
#include "battle/main/message_boxes.h"
#include "battle/main/script_events.h"
#include "battle/main/turn_logic.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/unit/object.h"
#include "battle/stratum/grid.h"
#include "data/sections/latest_result.h"
#include "platform/clock/elapsed_time.h"
#include "scene/core/core.h"
#include "scene/debugdraw/debug_overlay.h"
#include "scene/driver/driver.h"
#include "scene/node/pre_shared.h"

namespace velkor::battle {

namespace {

// The kind byte of the current floor: the third byte of its mode word.
std::uint32_t floor_kind_byte(const system_t& system) {
  // A mode word of 0x00010000 gives kind 1. Without a floor state the kind is 0, so no
  // announcement is made.
  return system.floor_state ? (system.floor_state->mode_word >> 16) & 0xFFu : 0u;
}

// A driver without an inner object has nothing left to play and counts as done.
bool driver_done(driver::container_t& driver) { return !driver.inner_ptr || driver.inner_ptr->is_done(); }

template <class T>
void write_group(std::ostringstream& out, std::initializer_list<T> values) {
  out << "(";
  bool first = true;
  for (T value : values) {
    if (!first) out << ",";
    out << value;
    first = false;
  }
  out << ")";
}

// The grid number of a point of the current floor; -1 outside it.
std::int32_t grid_number(std::int32_t x, std::int32_t z) {
  return static_cast<std::int32_t>(to_grid_no({x, z}));
}

// "x-2" of a cell coordinate, the invalid coordinate unchanged.
std::int32_t shifted(std::int32_t value) {
  // The subtraction is done unsigned so that extreme values wrap instead of overflowing a signed
  // integer. Cell 7 is shown as 5.
  return value == pick_t::kNoCell ? value : static_cast<std::int32_t>(static_cast<std::uint32_t>(value) - 2u);
}

}  // namespace

double main_clock() { return GetElapsedTime(); }

bool keyboard_allowed(const system_t& system) { return !system.debug || !system.debug->text_shown(); }

bool is_main_ready(system_t& system) {
  const std::shared_ptr<main_t> node = system.controller.lock();
  return node && node->is_ready();
}

bool is_dash_running(system_t& system) {
  const std::shared_ptr<main_t> node = system.controller.lock();
  return node && node->dash != nullptr;
}

bool has_player(system_t& system) {
  return system.player_cache.lock() != nullptr || system.find_player_unit() != nullptr;
}

// The weak pointer must already be lockable during construction, which is why the node is made
// through pre_shared::make. The constructor registers the node as an inputter and hands shared
// references to the system's owner and life lists.
main_t::main_t(std::weak_ptr<main_t> weak_self, system_t* system, std::uint32_t* stamp)
    : system(system), view(system->view.get()), turn_stamp(stamp), pick(std::make_unique<pick_t>()) {
  const std::shared_ptr<main_t> self = weak_self.lock();
  system->inputs->insert(std::static_pointer_cast<inputter::node_t>(self));
  system->owned->attach(self);
  system->life->tokens.push_back(self);

  if (system->debug) {
    main_t* node = this;
    // The callback captures a bare pointer to the node, so the handle is kept in the node's own
    // debug_texts.
    debug_texts.push_back(system->debug->raw_push([node](basic_string_t<char>& line) {
      line = basic_string_t<char>(node->cursor_text().c_str());
    }));
    debug_texts.push_back(system->debug->raw_push([node](basic_string_t<char>& line) {
      line = basic_string_t<char>(node->position_text().c_str());
    }));
    debug_texts.push_back(system->debug->raw_push([node](basic_string_t<char>& line) {
      line = basic_string_t<char>(node->cell_text().c_str());
    }));
  }

  // A floor of kind 1 is announced in the battle log and a notice box; the node waits for the box.
  if (floor_kind_byte(*system) == 1 && view != nullptr) {
    const basic_string_t<char> narrow = to_narrow_text(get_bt_message(6, 0));
    const std::string notice(narrow.c_str(), narrow.size());
    const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
    view->log_unless(view->second_driver(), key.low, key.high, notice, {}, {});
    if (std::shared_ptr<void> box = open_notice_box(notice)) message_boxes.push_back(std::move(box));
  }
}

main_t::~main_t() { unregister_bindings(); }

// Both stamp words must equal the system's step and turn counters. Without a stamp the turn does
// not count as settled, so the node cannot become ready.
bool main_t::turn_settled() const {
  return turn_stamp != nullptr && turn_stamp[0] == system->turn.step_count && turn_stamp[1] == system->turn.turn_count;
}

// Also does the cleaning up of closed boxes, on which scenario_holds() depends, as that only tests
// whether the list is empty. Only the end of the list is trimmed, so an expired box below an open
// one stays until the open one has gone.
bool main_t::is_busy() {
  while (!message_boxes.empty() && message_boxes.back().expired()) message_boxes.pop_back();
  if (view != nullptr && (!driver_done(view->first_driver()) || !driver_done(view->second_driver()))) return true;
  return scenario_holds();
}

bool main_t::scenario_holds() {
  if (!message_boxes.empty()) return true;
  if (!system->steps.empty()) return true;
  // `started` keeps the hold until the battle is the top process again. The flag is then cleared,
  // and the process check is skipped from there on.
  if (system->started) {
    if (!core::is_top_process(system->process)) return true;
    system->started = false;
  }
  return false;
}

void main_t::clear_buffered_presses() {
  for (buffered_t* slot : {&buffered_click, &buffered_key_a, &buffered_key_b, &buffered_shortcut, &buffered_command}) {
    slot->value = 0;
    slot->pressed = false;
    slot->second = false;
  }
  // The click slot uses -1 as its empty value, unlike the other slots, so this must follow the
  // loop that sets them all to 0.
  buffered_click.value = -1;
  input_buffered = false;
}

bool main_t::is_ready() { return turn_settled() && !is_busy() && main_clock() > cooldown_until; }

bool main_t::is_input_ready(const inputter::state_t& state) { return state.active && state.focused && is_ready(); }

bool main_t::is_command_wait_or_ready() { return command_wait || is_ready(); }

// Work is done only when a flag changes. `ready` needs usable input, and `command_wait` needs a
// player as well, so it cannot be true while `ready` is false. Becoming ready records the wheel
// position, and a beginning wait resets the state left from the previous command.
void main_t::update_phase(const inputter::state_t& state) {
  const bool r = is_input_ready(state);
  const bool c = r && has_player(*system);
  if (ready != r) {
    ready = r;
    if (ready && system->input_info) wheel_mark = system->input_info->wheel_notches;
  }
  if (command_wait != c) {
    command_wait = c;
    if (command_wait) {
      step_time = 0.0;
      face_request[0] = face_request[1] = false;
      if (command_hooks().wait_begins) command_hooks().wait_begins(*this);
      // Keys and buttons held as the wait begins count only after they are released.
      data::KEYCFG::instance().rearm(binding_mask(*system));
      // A command still held on button 0 keeps last_command across the wait; otherwise it is
      // forgotten.
      if (!mouse_held(0)) last_command = 0;
    }
  }
  undecided = data::latest_result().result == -1;
}

namespace {

std::function<bool(main_t&, inputter::state_t&)>& debug_console() {
  static std::function<bool(main_t&, inputter::state_t&)> console;
  return console;
}

}  // namespace

// Replaces any earlier console. An empty function turns it off, since input() tests it before
// calling.
void install_main_debug_console(std::function<bool(main_t&, inputter::state_t&)> console) {
  debug_console() = std::move(console);
}

// The order matters: bindings first, then buffering, then work that may start something new, and
// command dispatch near the end. It works on its own copy of the state, which the hooks may change
// without touching the caller's.
void main_t::input(const inputter::state_t& given) {
  inputter::state_t state = given;
  const command_hooks_t& hooks = command_hooks();
  if (!state.topmost || !system->life) {
    unregister_bindings();
  } else {
    register_bindings();
  }
  // Presses made while a box is open, a scenario request waits or another process stands above
  // the battle are discarded; those made while presentation plays are kept for the command wait.
  if (scenario_holds()) {
    if (input_buffered) clear_buffered_presses();
  } else if (state.focused && hooks.buffer_presses) {
    hooks.buffer_presses(*this, state);
  }
  // A console that returns true takes the whole pass: no queued work, events or commands run after
  // it.
  if (debug_console() && debug_console()(*this, state)) return;
  run_queued_work(state);
  // Readiness is tested afresh here because the queued work just above may have made the node
  // busy.
  if (is_input_ready(state)) run_script_events(state);
  run_alert_mark();
  run_win_flow(state);
  if (hooks.pick_cell) hooks.pick_cell(*this, state);
  if (command_wait) run_upkeep(state);
  // Ending is held back until the command wait, so a decided battle first plays out what is still
  // queued.
  if (command_wait && data::latest_result().result != -1) suicide();
  const bool issued = hooks.dispatch && hooks.dispatch(*this, state);
  // The second argument is true when a command was issued or the node is not waiting for one, so
  // false means an idle command wait.
  if (hooks.end_of_pass) hooks.end_of_pass(*this, issued || !command_wait);
}

// The three event groups run in turn. A group that posted something stops the later ones unless
// input is still ready. Kotodama gains are taken only when their turn comes, so a stopped pass
// does not take them, whereas capture gains are taken each time. The set is cleared in either
// case.
void main_t::run_script_events(const inputter::state_t& state) {
  gain_list_t captures = take_capture_gains();
  bool go_on = !post_capture_events(*system, captures) || is_input_ready(state);
  if (go_on) go_on = !post_youkon_events(*system) || is_input_ready(state);
  if (go_on) {
    gain_list_t kotodama = take_kotodama_gains();
    post_kotodama_events(*system, kotodama);
  }
  system->controller_state.sets[1].clear();
}

std::string main_t::cursor_text() const {
  std::ostringstream out;
  out << (pick->captured ? "On Screen" : pick->usable ? "on screen" : "OffScreen");
  out << " world";
  write_group(out, {pick->hit[0], pick->hit[1], pick->hit[2]});
  out << " screen";
  write_group(out, {pick->screen_x, pick->screen_y});
  return out.str();
}

std::string main_t::position_text() const {
  std::ostringstream out;
  const grid_point_t rounded = to_grid_point({pick->grid_x, pick->grid_z});
  out << "grid";
  // The shown coordinates are 2 lower than the internal ones: 7.5 appears as 5.5, with 7.5 in the
  // internal group.
  write_group(out, {pick->grid_x - 2.0f, pick->grid_z - 2.0f});
  out << " internal(" << pick->grid_x << "," << pick->grid_z << ":" << grid_number(rounded.x, rounded.z) << ")";
  out << " offset";
  write_group(out, {pick->offset_x, pick->offset_z});
  // Converts radians to degrees: 1.5708 is shown as about 90.
  out << " dir(" << pick->angle * 57.29578f << ")";
  return out.str();
}

std::string main_t::cell_text() const {
  std::ostringstream out;
  out << "grid";
  write_group(out, {shifted(pick->cell_x), shifted(pick->cell_z)});
  out << " internal(" << pick->cell_x << "," << pick->cell_z << ":" << grid_number(pick->cell_x, pick->cell_z) << ")";
  out << " offset";
  write_group(out, {pick->offset_cell_x, pick->offset_cell_z});
  out << " dir(" << get_direction_name(pick->dir) << ")";
  out << " turn(" << system->turn.turn_count << ":" << system->turn.step_count << ":" << system->turn.player_turns;
  // Extra turns appear only when there are some. Turn 3, step 1 and 2 player turns give
  // turn(3:1:2), and one extra turn makes it turn(3:1:2-1).
  if (system->turn.extra_turns != 0) out << "-" << system->turn.extra_turns;
  out << ")";
  return out.str();
}

void install_main_node() {
  // Starts from a copy of the installed hooks and replaces four of them, so those set elsewhere
  // are kept.
  controller_hooks_t hooks = controller_hooks();
  hooks.make_main = [](system_t& system, const std::shared_ptr<unit::unit_t>&) -> std::shared_ptr<main_t> {
    // turn.words becomes the node's stamp, the pair that turn_settled() compares with the
    // counters.
    return pre_shared::make<main_t>(&system, system.turn.words);
  };
  // The end of the set-up, after the set-up hold went and before the view plays to its end.
  hooks.finish_initialize = [](system_t& system) {
    const std::shared_ptr<unit::unit_t> player = system.find_player_unit();
    if (!player || !system.view) return;
    system.view->callback(system.view->second_driver(), "camera_setup", 0, {}, {});
    // The serial moves on before the sight update, so log lines keyed from it are kept apart from
    // earlier ones.
    ++act::event_serial();
    const act::orders_t orders = turn_logic().update_sight(system, *player);
    if (!orders.empty()) act::play_orders(system.view.get(), orders);
  };
  hooks.waits_for_input = [](main_t& node) { return node.command_wait; };
  hooks.is_ready = [](main_t& node) { return node.is_ready(); };
  install_controller_hooks(std::move(hooks));
  logic::install_condition_rule_calls();
  install_alert_pause_test([](main_t& node) { return node.is_command_wait_or_ready(); });
  // The cells a dash passes: their floor objects are handled after the turn's step.
  logic::passed_area_sink() = [](system_t& system, const grid_rect_t& area, bool by_player) {
    // The areas are only queued here. If the controller node is already gone, the area is dropped.
    if (const std::shared_ptr<main_t> node = system.controller.lock())
      node->cells_entered.push_back({area.x0, area.z0, area.x1, area.z1, by_player});
  };
}

}  // namespace velkor::battle
