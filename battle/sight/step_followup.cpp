/*
 * Brings what depends on a unit's position up to date after a step. npc_step_followup takes the
 * system from the unit, first adjusts the player's view and the sense aura through the callbacks
 * it was given, then queues the units stepped on and records the step in the histories. The
 * callbacks decide whether changes become orders or act inside a running action;
 * npc_step_followup_into supplies the pair for orders. A unit without an owner gets no follow-up
 * at all.
 */
#include "battle/sight/step_followup.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "battle/core/system.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/sight/floor_cells.h"
#include "battle/sight/object_view.h"
#include "battle/sight/sense_aura.h"
#include "battle/sight/step_history.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/controllers.h"
#include "battle/unit/valet.h"

namespace velkor::battle::sight {

namespace {

// Byte 0x46 bit 1: a fixture; byte 0x45 bit 6: acts when stepped on; byte 0x4a bit 0: stepping
// onto such units makes them act.
constexpr std::size_t kFixtureByte = 0x46;
constexpr std::uint8_t kFixtureBit = 0x02;
constexpr std::size_t kInterruptByte = 0x45;
constexpr std::uint8_t kInterruptBit = 0x40;
constexpr std::size_t kTriggerByte = 0x4a;
constexpr std::uint8_t kTriggerBit = 0x01;
// Whether the player, standing in a room and without a sight hole, lists the unit.
bool marked_in_room(const unit::unit_t& unit, const unit::unit_t& player, std::int32_t player_room,
                    const unit::vision_t& vision) {
  if (!unit.is_active()) return false;
  // The caller has ruled out a player room of -1, so two units outside any room do not match here.
  if (room_of_unit(unit) == player_room) return true;
  if (logic::is_within_scope(player, unit, player_room, {vision.range, vision.see_all})) return true;
  return revealed_by_type(unit, 0);
}

void update_player_view(system_t& system, unit::unit_t& unit, std::int32_t new_room, std::int32_t old_room,
                        bool stayed, const flush_callback_t& view) {
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  logic::pc_t* pc = player ? player->get_pc() : nullptr;
  if (pc == nullptr) return;
  // With a sight hole the object view alone decides, and the room rules below are not reached.
  if (pc->sight) {
    logic::pending_view_changes_t pending(pc->seen);
    update_object_view(pending, *player, static_cast<std::int32_t>(*pc->sight), unit, 0);
    if (view) view(std::move(pending));
    return;
  }
  const std::int32_t player_room = room_of_unit(*player);
  // The list changes only when the unit crosses the border of the player's room, or when it stayed
  // in place. With the player in room 3, a step from room 2 to 3 passes (true against false),
  // while 2 to 4 and 3 to 3 return here.
  if (player_room == -1 || !(stayed || (new_room == player_room) != (old_room == player_room))) return;
  const unit::vision_t vision = player->get_vision();
  logic::pending_view_changes_t pending(pc->seen);
  set_object_view(pending, unit, true, marked_in_room(unit, *player, player_room, vision));
  if (view) view(std::move(pending));
}

void queue_stepped_on(system_t& system, const unit::unit_t& unit) {
  for (const auto& [serial, other] : system.units) {
    if (!other || other.get() == &unit || (unit::info_byte(other->info, kInterruptByte) & kInterruptBit) == 0)
      continue;
    if (!rect_intersects(unit.area, other->area)) continue;
    // Created on the first hit; later hits append, so units queued earlier keep their place.
    if (!system.interrupts) system.interrupts = std::make_unique<std::deque<std::int32_t>>();
    system.interrupts->push_back(serial);
  }
}

void note_chain_cell(unit::unit_t& unit) {
  const auto* chained = dynamic_cast<const unit::has_unit_chain_t*>(&unit);
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (chained == nullptr || npc == nullptr) return;
  for (const std::shared_ptr<unit::unit_t>& member : chained->get_chain().units) {
    // The first member with at least 1 hit point is taken; at 0.5 it is passed over. If none
    // qualifies, follow_cell keeps its old value.
    if (!member || member->get_raw_hp() < 1.0) continue;
    npc->get_ai()->follow_cell = static_cast<logic::cell_t>(cell_of_unit(*member));
    return;
  }
}

}  // namespace

void npc_step_followup(unit::unit_t& unit, std::int32_t new_cell, std::int32_t old_cell, std::uint32_t flags,
                       const flush_callback_t& view, const sense_callback_t& sense) {
  system_t* system = unit.owner;
  if (system == nullptr) return;
  if ((unit::info_byte(unit.info, kFixtureByte) & kFixtureBit) != 0) {
    system->flagged_cells.reset();
    system->stop_cells.reset();
  }
  const std::int32_t new_room = room_of_cell(system, new_cell);
  const std::int32_t old_room = room_of_cell(system, old_cell);
  if ((flags & kUpdateView) != 0)
    update_player_view(*system, unit, new_room, old_room, new_cell == old_cell, view);
  logic::log_t& controller = unit.get_controller();
  check_sense(unit, controller, sense);
  if ((unit::info_byte(unit.info, kTriggerByte) & kTriggerBit) != 0) queue_stepped_on(*system, unit);
  record_step(controller, new_cell, old_cell, static_cast<std::int32_t>(system->turn.turn_count));
  if ((unit.type & 0x02) != 0) note_chain_cell(unit);
  const stratum::floor_structure_t* floor = floor_of(system);
  // Waypoints are noted only on entering a room: -1 to 2 goes on, 2 to 2 and 2 to -1 return.
  if (old_cell < 0 || new_room == -1 || new_room == old_room || floor == nullptr) return;
  const std::vector<stratum::grid_no>& exits = floor->room_exit_list(new_room);
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  // The search needs the exit list in ascending order.
  if (npc != nullptr && std::binary_search(exits.begin(), exits.end(), new_cell))
    logic::push_history(npc->get_ai()->waypoints, static_cast<logic::cell_t>(new_cell), kWaypointCap);
}

void npc_step_followup_into(act::orders_t& orders, unit::unit_t& unit, std::int32_t old_cell,
                            bool immediate) {
  const step_flush_into_orders_t flush{orders, unit, static_cast<std::uint8_t>(immediate ? 1 : 0)};
  const sense_aura_into_orders_t sense{orders, unit, immediate};
  npc_step_followup(unit, cell_of_unit(unit), old_cell, kUpdateView, std::cref(flush), std::cref(sense));
}

}  // namespace velkor::battle::sight
