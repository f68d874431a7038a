/*
 * Plugs the sight routines into the places from which the rules and the turn logic call them, and
 * works out the marks for a view that must change at once. install_sight fills the shared hooks
 * with functions and small adapters that fit the argument lists. queue_visibility_marks, installed
 * there as well, collects view changes, turns them into orders and executes these on the driver
 * itself instead of handing them on.
 */
#include "battle/sight/sight_wiring.h"

#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "battle/act/toppable.h"
#include "battle/core/system.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/logic/floor/presentation_flush.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle/main/turn_logic.h"
#include "battle/sight/floor_cells.h"
#include "battle/sight/object_view.h"
#include "battle/sight/player_sight.h"
#include "battle/sight/sense_aura.h"
#include "battle/sight/step_followup.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"

namespace velkor::battle::sight {

namespace {

// The player's sight anew on the cell it stands on, the markers forced.
void refresh_in_place(act::orders_t& orders, unit::unit_t& player, std::int32_t cell) {
  // Old and new cell are the same, so this counts as a refresh without a step.
  update_sight(orders, player, cell, cell, false, true);
}

}  // namespace

void install_sight() {
  logic::rule_hooks_t& hooks = logic::rule_hooks();
  hooks.update_sight = refresh_in_place;
  install_visibility_marks(queue_visibility_marks);
  hooks.run_cell_reactions = [](act::orders_t& orders, unit::unit_t& npc, std::int32_t cell) {
    npc_step_followup_into(orders, npc, cell);
  };
  hooks.update_aura79_state = [](const unit::unit_t& unit, logic::log_t& controller,
                                 bool has_79) -> std::optional<bool> {
    const sense_change_t change = sense_state(unit, controller, has_79);
    // An empty result means that the state stays as it is, which a plain false could not tell from
    // switching the aura off.
    if (!change.changed) return std::nullopt;
    return change.on;
  };
  // A unit is shown unless the object view holds it hidden from the player.
  hooks.is_shown = [](const unit::unit_t& unit) { return unit.attachment == nullptr; };
  logic::update_sight_for_unit() = [](logic::pending_view_changes_t& pending, unit::unit_t& player,
                                      std::uint32_t* sight, unit::unit_t& unit) {
    update_object_view(pending, player, sight != nullptr ? static_cast<std::int32_t>(*sight) : 0, unit, 0);
  };
  // Works on a copy of the installed turn logic, so its other members keep their values when the
  // changed copy is put back.
  turn_logic_t logic = turn_logic();
  logic.update_sight = [](system_t&, unit::unit_t& player) {
    act::orders_t orders;
    refresh_in_place(orders, player, cell_of_unit(player));
    return orders;
  };
  install_turn_logic(std::move(logic));
}

void queue_visibility_marks(system_t& system, driver::has_push_t& driver) {
  const std::shared_ptr<unit::unit_t> player = system.find_player_unit();
  logic::pc_t* pc = player ? player->get_pc() : nullptr;
  if (pc == nullptr || !system.view) return;
  const unit::vision_t vision = player->get_vision();
  const std::int32_t room = room_of_cell(&system, cell_of_unit(*player));
  logic::pending_view_changes_t pending(pc->seen);
  if (!vision.see_all && room != -1) {
    std::unique_ptr<std::set<std::int32_t>> no_known_traps;
    reveal_room(pending, system, *player, vision.range, no_known_traps, room);
  } else {
    logic::refresh_floor_visibility(pending, system, *player, vision.range);
  }
  act::orders_t orders;
  logic::flush_presentation_state(orders, pending, player->serial, 1, logic::requested_blind_state(vision), 0);
  // The orders exist only in this function: those that are not toppable_t are dropped with the
  // list, the others run in list order.
  for (const std::shared_ptr<act::order_t>& order : orders)
    if (auto* command = dynamic_cast<act::toppable_t*>(order.get())) command->execute(system.view.get(), driver);
}

}  // namespace velkor::battle::sight
