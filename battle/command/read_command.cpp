/*
 * Turns one pass of input into a command or a facing. For a command, a drag_context_t first feeds
 * the shared drag gate; then the bound keys, the held direction, a buffered click and the held
 * left button are asked in that order, and the first that yields a kind other than 0 wins. Steps
 * arm clock gates that space out the next ones, and these gates outlive a single call and a single
 * battle. Facing goes from key, guide and stick directions to a requested search for a target, and
 * last to the moved pointer.
 */
#include "battle/command/read_command.h"

#include <cmath>
#include <limits>
#include <utility>

#include "battle_records/battle_links.h"
#include "battle/command/command_state.h"
#include "battle/command/key_readers.h"
#include "battle/command/pick_cell.h"
#include "battle/core/system.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/main/device_input.h"
#include "battle/main/turn_logic.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "device/input/input_bindings.h"

namespace velkor::battle {

namespace {

constexpr double kGestureSettle = 0.05;
constexpr double kTurnSettle = 0.1;
constexpr double kSkipFactor = 5.0;
constexpr std::int32_t kBlockerPassive = 0x85;
constexpr std::int32_t kRandomFacingCondition = 0x24000006;
// Tried in this order: a later relation is searched only when the earlier ones hit nothing in all
// eight directions.
constexpr std::int32_t kRelations[] = {8, 7, 1};

// The rules' search: the first unit of the relation in the cells the player's standard attack
// reaches in that direction (the search works out the corridor rule itself).
std::shared_ptr<unit::unit_t> search_faced_unit(unit::unit_t& player, std::int32_t relation, std::int32_t direction,
                                                const sight_context_t&, bool hug) {
  return logic::find_unit_in_range(player, relation, true, logic::attack_reach_cells(player, direction), nullptr,
                                   hug);
}

// Returned by reference so that install_facing_search can replace the one shared search.
facing_search_t& facing_search() {
  static facing_search_t search = search_faced_unit;
  return search;
}

// A computed gate never reads as "not armed".
double gate_time(double value) { return value == 0.0 ? std::numeric_limits<double>::min() : value; }

bool skip_always() {
  const auto& links = battle_links();
  return links.skip_always && links.skip_always();
}

// 5 while skipping speeds the battle up (the setting keeps it off) and the node waits for a
// command or is ready.
double skip_factor(main_t& main) { return !skip_always() && main.is_command_wait_or_ready() ? kSkipFactor : 1.0; }

// Odd directions are the diagonals: with the lock held 3 passes and 4 does not. -1 has its low bit
// set too and would pass, so callers must rule it out first.
bool diagonal_allows(const main_t& main, std::int32_t direction) {
  return !main.diagonal_held || (direction & 1) != 0;
}

const input_info::input_inf_t* input_of(const main_t& main) { return main.system->input_info.get(); }

bool assigned(const data::KEYCFG::overlapable_t& binding, int kind) { return binding.code(kind) != 0; }

// The direction the player would really step in, which may differ from the one asked for; -1 when
// there is no step.
std::int32_t step_direction(main_t& main, unit::unit_t& player, std::int32_t direction, float angle) {
  return turn_logic().player_step_direction(*main.system, player, direction, angle);
}

// The unit next to the player's area origin in `direction` that the player may not walk into
// and so stands still against.
bool blocker_in(main_t& main, unit::unit_t& player, std::int32_t direction) {
  // Must come before the cast below, which would turn -1 into a huge unsigned index.
  if (direction < 0 || direction > 7) return false;
  const grid_rect_t area = unit::current_area(player);
  const grid_point_t step = dir_step(static_cast<std::uint32_t>(direction));
  const grid_point_t cell{area.x0 + step.x, area.z0 + step.z};
  for (const auto& [serial, unit] : main.system->units) {
    if (!unit) continue;
    const grid_rect_t other = unit::current_area(*unit);
    // Areas are half-open: a unit with x0 = 5 and x1 = 6 covers only x = 5.
    if (cell.x < other.x0 || cell.x >= other.x1 || cell.z < other.z0 || cell.z >= other.z1) continue;
    // The player's own passive makes whatever unit stands in the cell a blocker; without it the
    // unit must be flagged or have its AI inactive.
    if (unit->is_flagged() || unit->ai_inactive() || player.has_passive(kBlockerPassive)) return true;
  }
  return false;
}

// Standing still against a blocker: the still modifiers count only after release.
void stand_against_blocker(command_parts_t& parts) {
  const data::KEYCFG::device_mask_t both{true, true};
  data::KEYCFG::rearm_binding(battle_binding(3), both);
  data::KEYCFG::rearm_binding(battle_binding(1), both);
  hide_pointer_until_moved();
  parts.guide.reset();
  reset_marker_cell(parts);
}

// Kind 0 lets read_command go on to its next source of input.
constexpr command_input_t kNone{0, -1};

// Tries the held or tapped direction as a step first, then as standing still against a blocker. If
// neither applies, the direction may be kept as a guide, which read_facing later uses to turn the
// player.
command_input_t read_drag(main_t& main, command_parts_t& parts, unit::unit_t* player, const drag_context_t& drag) {
  drag_gate_t& gate = drag_gate();
  const double now = main_clock();
  if (main.turn_lock_held || !drag.valid || player == nullptr) return kNone;
  // Both gates must lie strictly in the past; an unarmed gate of 0 does not hold up a running
  // clock. A tap skips them, since it ended before the first one opened.
  if (!drag.tap && !(now > gate.first_after && now > gate.repeat_after)) return kNone;
  // The direction has now met an open gate, so letting it go later must not count as a tap and
  // give a second step.
  gate.unanswered = false;
  const input_info::direction_state_t& gesture = gate.gesture;
  const std::int32_t step = step_direction(main, *player, gesture.direction8, gesture.angle);
  if (step != -1 && diagonal_allows(main, step)) {
    hide_pointer_until_moved();
    reset_marker_cell(parts);
    return {1, step};
  }
  // Looks along the direction as held, not along `step`, which may be -1 here.
  if (blocker_in(main, *player, gesture.direction8)) {
    stand_against_blocker(parts);
    return {2, gesture.direction8};
  }
  if (gesture.direction8 != -1 && diagonal_allows(main, gesture.direction8)) keep_guide(main, gesture);
  return kNone;
}

// A click on a cell: the attack, turned toward a hovered target or the clicked cell.
bool read_click(main_t& main, command_parts_t& parts, unit::unit_t& player, std::int32_t cell, bool left_held) {
  const hover_marker_t& marker = parts.marker;
  // Without a valid marker a click counts only under the turn lock; with one, it counts unless the
  // marker lies on the player.
  if (!((marker.valid && !marker.on_player) || (!marker.valid && main.turn_lock_held))) return false;
  const grid_rect_t area = unit::current_area(player);
  float_point_t target;
  if (!marker.hover_turn_allowed && !marker.handles.empty() && !(marker.area == area)) {
    target = rect_center(marker.area);
  } else {
    const pick_t& pick = *main.pick;
    // Once the button is up, the pointer must still be over the cell that was clicked. While it is
    // held, the cell now under the pointer is taken instead.
    if (!left_held && to_grid_no({pick.cell_x, pick.cell_z}) != cell) return false;
    target = rect_center({pick.cell_x, pick.cell_z, pick.cell_x + 1, pick.cell_z + 1});
  }
  const float_point_t centre = rect_center(area);
  const std::int32_t direction = direction_of(target.x - centre.x, target.z - centre.z);
  // Without a direction the player keeps its facing, but the click is still used up as an attack.
  if (direction != -1) turn_player(main, parts, {direction, true});
  return true;
}

// Runs only while the left button is down. main.last_command keeps a hold to what it began as: a
// hold that began with an attack (3) does not turn into steps when the pointer moves, and a hold
// of steps (1) does not turn into an attack.
command_input_t read_hold(main_t& main, command_parts_t& parts, unit::unit_t& player, const inputter::state_t& state) {
  if (mouse_held(kRightButton)) return main.last_command == 0 || main.last_command == 3 ? command_input_t{3, -1} : kNone;
  if (parts.marker.valid && parts.marker.on_player)
    return main.last_command == 0 || main.last_command == 2 ? command_input_t{2, -1} : kNone;
  const pick_t& pick = *main.pick;
  if (pick.dir == -1 || main.turn_lock_held || !(main_clock() > hold_after())) return kNone;
  const std::int32_t last = main.last_command;
  // A hold that already stands still (2) skips the step and goes straight to the blocker test;
  // other kinds not named here end with no command.
  if (last == 0 || last == 1 || last == 5) {
    const std::int32_t step = step_direction(main, player, pick.dir, pick.angle);
    if (step != -1 && diagonal_allows(main, step)) {
      mark_pointer_in_use();
      note_hold(main, state);
      return {1, step};
    }
  } else if (last != 2) {
    return kNone;
  }
  if (!blocker_in(main, player, pick.dir)) return kNone;
  stand_against_blocker(parts);
  return {2, -1};
}

}  // namespace

drag_gate_t& drag_gate() {
  static drag_gate_t gate;
  return gate;
}

double& hold_after() {
  static double gate = 0.0;
  return gate;
}

void install_facing_search(facing_search_t search) {
  facing_search() = search ? std::move(search) : search_faced_unit;
}

// On an early return `valid` and `tap` stay false, so read_drag ignores the gate.
drag_context_t::drag_context_t(main_t& main, const inputter::state_t& state, bool use) {
  drag_gate_t& gate = drag_gate();
  // A tap steps only in the wait it was made in, and not as a turn under the turn lock.
  if (!use) gate.unanswered = false;
  if (!use || !main.is_command_wait_or_ready() || input_of(main) == nullptr) return;
  const input_info::direction_state_t& drag = input_of(main)->combined;
  if (drag.event == input_info::kEventNone || drag.direction8 == -1) {
    gate.repeat_after = 0.0;
    gate.first_after = 0.0;
    // gate.gesture is not overwritten on this path, so the tap steps in the direction last held.
    // Example: pressed at 10.0 with dt 0.016, the first gate is 10.066; let go at 10.03, the
    // direction never met an open gate and becomes one tap.
    if (std::exchange(gate.unanswered, false)) tap = valid = gate.active = true;
    return;
  }
  const double factor = !skip_always() && IsSkipKeyDown() ? kSkipFactor : 1.0;
  // Armed once per held direction. Arming it again on each pass would keep moving the gate ahead
  // of the clock, and a held direction would never step.
  if (gate.first_after == 0.0) {
    gate.first_after = gate_time(main_clock() + kGestureSettle + factor * state.dt);
    gate.unanswered = true;
  }
  gate.gesture = drag;
  gate.active = true;
  valid = true;
}

void note_step(main_t& main, const inputter::state_t& state) {
  drag_gate_t& gate = drag_gate();
  gate.active = false;
  // Only the first step of a held direction arms this gate; it stays set until the direction ends
  // and the constructor above puts it back to 0. Later steps therefore find it already passed.
  if (gate.repeat_after != 0.0) return;
  double after = main_clock();
  if (IsSkipKeyDown()) after += skip_factor(main) * state.dt + kGestureSettle;
  gate.repeat_after = gate_time(after);
}

// Like note_step for the held button, but with the settle time added even without the skip key.
// read_command disarms the gate on release.
void note_hold(main_t& main, const inputter::state_t& state) {
  if (hold_after() == 0.0) hold_after() = gate_time(main_clock() + kGestureSettle + skip_factor(main) * state.dt);
}

// The drag context has to be built on every pass, also outside the wait, because that is where a
// pending tap is dropped.
command_input_t read_command(main_t& main, const inputter::state_t& state) {
  const bool left_held = mouse_held(kLeftButton);
  if (!left_held) hold_after() = 0.0;
  if (!(main.command_wait && main.undecided && state.fresh)) {
    drag_context_t idle(main, state, false);
    return kNone;
  }
  command_parts_t& parts = command_parts(main);
  const drag_context_t drag(main, state, !main.turn_lock_held);
  const data::KEYCFG::device_mask_t mask = binding_mask(*main.system);
  const std::shared_ptr<unit::unit_t> player = main.system->find_player_unit();

  const double now = main_clock();
  const bool replayed = replay_press(main.buffered_key_a, now).pressed;
  if (replayed) parts.confirm_press = main.buffered_key_a.time;
  // The replayed press is still down when the next wait opens soon after; it counts as held
  // only once it outlasts the replay window, or a tap would attack twice.
  const bool confirm =
      replayed || (battle_binding(2).held(mask, false) && now - parts.confirm_press > kReplayWindow);
  data::KEYCFG::overlapable_t& still = battle_binding(4);
  // Each device is judged by its own bindings. Where binding 4 is assigned, it alone means
  // standing still; where it is not, confirm together with binding 1 or 3 does. This runs before
  // the plain confirm below, which would otherwise always attack.
  for (const int kind : {kBindingKeyboard, kBindingPad}) {
    if (confirm) {
      if (assigned(still, kind)) continue;
      if (battle_binding(1).held(kind, mask, false) || battle_binding(3).held(kind, mask, false)) return {2, -1};
    } else if (assigned(still, kind) && still.held(kind, mask, false)) {
      return {2, -1};
    }
  }
  if (confirm) return {3, -1};

  const command_input_t dragged = read_drag(main, parts, player.get(), drag);
  // Only a step arms the repeat gate; standing still against a blocker leaves it alone.
  if (dragged.kind == 1) note_step(main, state);
  if (dragged.kind != 0) return dragged;

  const key_press_t click = replay_press(main.buffered_click, main_clock());
  // Cleared whether or not it was replayed, so one click is never read in two passes.
  main.buffered_click.value = -1;
  const std::int32_t cell = click.pressed ? click.value : -1;
  if (cell != -1 && (main.last_command == 0 || main.last_command == 3) && player &&
      read_click(main, parts, *player, cell, left_held))
    return {3, -1};

  if (!left_held) {
    // The next press of the left button then starts a new hold that may become any command.
    main.last_command = 0;
    return kNone;
  }
  // A new hold needs a fresh push on a usable pick; one that already gave a command goes on
  // without either.
  if (main.last_command == 0 && !(main.pick->usable && mouse_pushed(kLeftButton))) return kNone;
  if (!player) return kNone;
  return read_hold(main, parts, *player, state);
}

std::int32_t gesture_direction(main_t& main, const input_info::direction_state_t& record, bool force) {
  if (record.event == input_info::kEventNone || record.direction8 == -1) return -1;
  // A new press turns at once, while a held direction waits 0.1 after the last step: with
  // step_time 20.0 it is refused at 20.08 and taken at 20.11. `force` does not lift this wait.
  if (record.event != input_info::kEventPressed && !(main_clock() > main.step_time + kTurnSettle)) return -1;
  if (!force && !diagonal_allows(main, record.direction8)) return -1;
  hide_pointer_until_moved();
  reset_marker_cell(command_parts(main));
  return record.direction8;
}

// The result points into `hits` and is valid only as long as that vector is unchanged; null when
// no entry has a unit.
const facing_hit_t* nearest_by_distance(const std::vector<facing_hit_t>& hits, grid_point_t origin) {
  const facing_hit_t* nearest = nullptr;
  double best = 0.0;
  for (const facing_hit_t& hit : hits) {
    if (!hit.unit) continue;
    const grid_point_t step = dir_step(static_cast<std::uint32_t>(hit.direction));
    const float_point_t centre = rect_center(unit::current_area(*hit.unit));
    // Measured from the neighbouring cell, not from the origin: with origin {4, 4}, step {1, 0}
    // and a centre at {8, 4}, dx is 3.
    const double dx = static_cast<double>(centre.x) - (origin.x + step.x);
    const double dz = static_cast<double>(centre.z) - (origin.z + step.z);
    const double distance = std::sqrt(dx * dx + dz * dz);
    if (nearest == nullptr || distance < best) {
      nearest = &hit;
      best = distance;
    }
  }
  return nearest;
}

namespace {

// The direction of the nearest target by relation, or -1.
std::int32_t face_nearest(unit::unit_t& player) {
  if (!facing_search()) return -1;
  const sight_context_t sight = sight_context(player);
  const bool hug = logic::is_hugging(player);
  std::vector<facing_hit_t> hits;
  for (const std::int32_t relation : kRelations) {
    hits.clear();
    std::int32_t first = -1;
    for (std::int32_t turn = 1; turn <= 8; ++turn) {
      // Starts one past the present facing and comes to that facing last: from 6 the order is 7,
      // 0, 1 up to 6. Repeated requests thus move on to the next target instead of staying on the
      // same one.
      const std::int32_t direction = (player.dir + turn) & 7;
      std::shared_ptr<unit::unit_t> unit = facing_search()(player, relation, direction, sight, hug);
      if (!unit) continue;
      if (first == -1) first = direction;
      hits.push_back({direction, std::move(unit)});
    }
    if (first == -1) continue;
    // Only when all eight directions hit does distance decide; otherwise the first hit in turning
    // order is taken.
    if (hits.size() == 8) {
      const grid_rect_t area = unit::current_area(player);
      first = nearest_by_distance(hits, {area.x0, area.z0})->direction;
    }
    return first;
  }
  return -1;
}

}  // namespace

facing_input_t read_facing(main_t& main, const inputter::state_t& state) {
  pick_t& pick = *main.pick;
  const float before_x = pick.previous_x;
  const float before_y = pick.previous_y;
  // Stored before any return, so pointer movement made outside the wait does not count as movement
  // once the wait begins.
  pick.previous_x = pick.screen_x;
  pick.previous_y = pick.screen_y;
  const bool face = main.face_request[0];
  // The request is used up even when the player may not turn now; it does not carry over to a
  // later wait.
  main.face_request[0] = main.face_request[1] = false;
  if (!(main.command_wait && main.undecided)) return {-1, false};

  command_parts_t& parts = command_parts(main);
  const input_info::input_inf_t* input = input_of(main);
  if (state.fresh && input != nullptr) {
    std::int32_t direction = -1;
    if (main.turn_lock_held) {
      direction = gesture_direction(main, input->combined, false);
      if (direction != -1) parts.guide.reset();
    }
    if (direction == -1 && kept_guide(parts) != nullptr) {
      // Copied, because the reset on the next line discards the guide it points to.
      const input_info::direction_state_t guide = *kept_guide(parts);
      parts.guide.reset();
      direction = gesture_direction(main, guide, false);
    }
    // Forced: the stick may turn the player to a straight direction even under the diagonal lock.
    if (direction == -1) direction = gesture_direction(main, input->thumbstick, true);
    if (direction != -1) return {direction, false};
  }

  const std::shared_ptr<unit::unit_t> player = main.system->find_player_unit();
  if (face && player && !player->has_condition(kRandomFacingCondition)) {
    const std::int32_t direction = face_nearest(*player);
    if (direction != -1) {
      hide_pointer_until_moved();
      reset_marker_cell(parts);
      return {direction, false};
    }
  }

  const std::int32_t direction = pick.dir;
  // A resting pointer must not turn the player back after a key or stick has turned it.
  const bool moved = !(pick.screen_x == before_x && pick.screen_y == before_y);
  if (direction != -1 && moved && pointer_in_use() && parts.marker.hover_turn_allowed &&
      diagonal_allows(main, direction))
    return {direction, true};
  return {-1, false};
}

}  // namespace velkor::battle
