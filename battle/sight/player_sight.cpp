/*
 * Runs the player's sight after a step. The step is logged first, then the aware units are
 * updated, and then refresh_sight gathers the view changes and hands them to a flush callback. One
 * core serves two outputs: the callers pass callbacks that append orders or callbacks that add
 * suborders to an action. The sight hole is kept as a shared value in the player's pc record, and
 * an empty pointer there means that none is open.
 */
#include "battle/sight/player_sight.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/core/system.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/logic/summons/npc_hiding.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/floor/presentation_flush.h"
#include "battle/sight/floor_cells.h"
#include "battle/sight/object_view.h"
#include "battle/sight/sense_aura.h"
#include "battle/sight/step_history.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"

namespace velkor::battle::sight {

namespace {

// The word of the floor's flag block that holds the player's marker value.
constexpr std::size_t kPlayerMarkerWord = 4;

// The enemies still in the room the player left take its other exits as waypoints.
void leave_waypoints(system_t& system, const stratum::floor_structure_t& floor, std::int32_t left_room,
                     std::int32_t new_cell) {
  const std::vector<stratum::grid_no>& exits = floor.room_exit_list(left_room);
  if (exits.empty()) return;
  for (const auto& [serial, unit] : system.units) {
    if (!unit || (unit->type & 0xFF00) == 0 || room_of_unit(*unit) != left_room) continue;
    auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get());
    if (npc == nullptr) continue;
    logic::ai_t& ai = *npc->get_ai();
    // For example, a room with exits 120, 135 and 240 that is left through 135 gives each enemy
    // still in it the waypoints 120 and 240.
    for (const stratum::grid_no exit : exits)
      if (exit != new_cell) logic::push_history(ai.waypoints, static_cast<logic::cell_t>(exit), kWaypointCap);
  }
}

// The player's marker value in its word of the floor's flag block; true when the combined word
// changed.
bool store_player_markers(system_t& system, const unit::unit_t& player) {
  const auto* body = dynamic_cast<const unit::player_unit_t*>(&player);
  combined_flags_t& flags = system.conditions;
  if (body == nullptr || !flags.values) return false;
  const auto value = static_cast<std::uint32_t>(body->get_passive16_mask());
  std::uint32_t& word = (*flags.values)[kPlayerMarkerWord];
  if (word == value) return false;
  word = value;
  // Word 0 is read before and after update() because the caller needs to know about the combined
  // value, which may stay the same although the player's word changed.
  const std::uint32_t before = (*flags.values)[0];
  flags.update();
  return (*flags.values)[0] != before;
}

}  // namespace

void update_sight(act::orders_t& orders, unit::unit_t& player, std::int32_t new_cell, std::int32_t old_cell,
                  bool immediate, bool force) {
  const unit::vision_t vision = player.get_vision();
  const sense_aura_into_orders_t sense{orders, player, immediate};
  // The reference wrapper to a local is enough, since the callback is called during this call and
  // not kept.
  log_player_step(player, new_cell, old_cell, vision, std::cref(sense));
  logic::for_each_aware_npc([&](unit::npc_unit_t& npc) { npc.update_awareness(orders, true, &player); });
  run_sight_reactions(orders, player, new_cell, vision, immediate, force);
}

// The cells come as old, new here, the reverse of update_sight. Both are plain integers, so
// swapped arguments would still compile.
void update_sight_into_action(act::action_t& action, unit::unit_t& player, std::int32_t old_cell,
                              std::int32_t new_cell, bool immediate) {
  if (old_cell != new_cell && player.owner != nullptr) logic::alert_all_enemies(*player.owner);
  const unit::vision_t vision = player.get_vision();
  log_player_step(player, new_cell, old_cell, vision, sense_aura_into_action(action, player));
  logic::for_each_aware_npc([&](unit::npc_unit_t& npc) { logic::update_awareness_suborders(npc, action); });
  run_sight_reactions_into_action(action, player, new_cell, vision, immediate, true);
}

void run_sight_reactions(act::orders_t& orders, unit::unit_t& player, std::int32_t cell,
                         const unit::vision_t& vision, bool immediate, bool force) {
  const flush_into_orders_t flush{orders, player.serial, immediate, logic::requested_blind_state(vision), force};
  refresh_sight(player, cell, vision, immediate, force, scope_into_orders(orders), std::cref(flush));
}

void run_sight_reactions_into_action(act::action_t& action, unit::unit_t& player, std::int32_t cell,
                                     const unit::vision_t& vision, bool immediate, bool force) {
  const flush_into_action_t flush{action, immediate, logic::requested_blind_state(vision), force};
  refresh_sight(player, cell, vision, immediate, force, scope_into_action(action), std::cref(flush));
}

void refresh_sight(unit::unit_t& player, std::int32_t cell, const unit::vision_t& vision, bool immediate,
                   bool force, const scope_callback_t& view_change, const flush_callback_t& flush) {
  logic::pc_t* pc = player.get_pc();
  system_t* system = player.owner;
  if (pc == nullptr || system == nullptr) return;
  const std::int32_t room = room_of_cell(system, cell);
  logic::pending_view_changes_t pending(pc->seen);
  const auto value = static_cast<std::uint32_t>(vision.range);
  // A hole opened with range 1 is given up when the vision now says 2, and the corridor branch
  // below then opens one with 2. An equal range leaves the open hole in place.
  if (pc->sight && *pc->sight != value) logic::hold_until_discarded(pending, std::move(pc->sight));
  // With see_all set, a player standing in a room takes the other branch as well and gets a hole.
  if (!vision.see_all && room != -1) {
    // With no hole open at this point and neither flag set, the walk over all units and floor
    // objects is skipped.
    if (pc->sight || immediate || force) {
      if (pc->sight) logic::hold_until_discarded(pending, std::move(pc->sight));
      reveal_room(pending, *system, player, vision.range, pc->known_traps, room);
    }
  } else {
    if (!pc->sight) {
      // The pc record and the view callback share this holder, so it has to be stored before the
      // callback receives it.
      pc->sight = std::make_shared<std::uint32_t>(value);
      if (view_change) view_change(player, vision.range, pc->sight, immediate);
    }
    logic::refresh_floor_visibility(pending, *system, player, vision.range);
  }
  // The flush also runs when neither branch added anything, since a forced one shows unchanged
  // markers.
  if (flush) flush(std::move(pending));
}

void log_player_step(unit::unit_t& player, std::int32_t new_cell, std::int32_t old_cell,
                     const unit::vision_t& vision, const sense_callback_t& sense) {
  system_t* system = player.owner;
  const std::int32_t room = room_of_cell(system, new_cell);
  logic::log_t& controller = player.get_controller();
  // The sense check goes by the unit's area and not by new_cell, so the area must already be at
  // the new position. It runs without a system too, where the wanted state is off.
  check_sense(player, controller, sense);
  stratum::floor_structure_t* floor = floor_of(system);
  if (floor != nullptr) {
    if (!vision.see_all && room != -1) floor->enter_room(room);
    if (new_cell >= 0)
      floor->mark_around(from_grid_no(static_cast<stratum::grid_no>(new_cell)), vision.see_all ? 0 : 1);
  }
  if (system == nullptr) return;
  // Recorded ahead of the room checks below, so that steps begun in a corridor or taken without a
  // floor are logged as well.
  record_step(controller, new_cell, old_cell, static_cast<std::int32_t>(system->turn.player_turns));
  const std::int32_t old_room = room_of_cell(system, old_cell);
  if (floor == nullptr || old_room == -1) return;
  if (room == -1 && new_cell != old_cell) {
    const std::vector<stratum::grid_no>& exits = floor->room_exit_list(old_room);
    logic::pc_t* pc = player.get_pc();
    // An exit is noted only on stepping from a room into a corridor. The binary search needs the
    // exit list in ascending order.
    if (pc != nullptr && std::binary_search(exits.begin(), exits.end(), new_cell))
      pc->exit_cell = static_cast<logic::cell_t>(new_cell);
  }
  // A change straight from one room to another counts too; if new_cell is not among the old room's
  // exits, all of them become waypoints.
  if (old_room != room) leave_waypoints(*system, *floor, old_room, new_cell);
}

void refresh_markers(unit::unit_t& player) {
  system_t* system = player.owner;
  if (system == nullptr) return;
  act::orders_t orders;
  const sense_aura_into_orders_t sense{orders, player, false};
  // Settles the sense state first, so the same check inside update_sight finds no change and the
  // aura is not appended twice.
  check_sense(player, player.get_controller(), std::cref(sense));
  const std::int32_t cell = cell_of_unit(player);
  // Passing one cell as both old and new means no room change, so no exit is noted and no
  // waypoints are left; force makes a room be revealed again.
  update_sight(orders, player, cell, cell, false, true);
  if (store_player_markers(*system, player)) {
    const auto word = static_cast<std::int32_t>((*system->conditions.values)[0]);
    logic::append_marker_update(orders, player, 0, 0, word, nullptr);
  }
  act::play_orders(system->view.get(), orders);
}

void append_scope(act::orders_t& orders, const unit::unit_t& unit, std::int32_t value,
                  const std::shared_ptr<unsigned int>& sight, bool with_subject) {
  // refresh_sight passes its immediate flag as with_subject, so an immediate update gets the order
  // with a subject.
  if (with_subject) {
    orders.push_back(logic::make_scope_order(unit, value, sight, 1));
    return;
  }
  auto scope = std::make_shared<act::scope_t>();
  logic::set_single_subject(*scope, 0, 1);
  scope->size = value;
  scope->holder = sight;
  scope->mode = 0;
  orders.push_back(std::move(scope));
}

}  // namespace velkor::battle::sight
