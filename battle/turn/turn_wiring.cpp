/*
 * Connects the turn code to its callers by filling function slots: the hooks of the use runs, the
 * turn services, and the turn logic of the battle's top node. install_turn_step fills them in that
 * order and installs the node's logic last, once everything it leads to is in place. A move and a
 * turn without a command go straight into step_turn, which returns the orders of the whole turn. A
 * free action, an applied use and an object's skill run a single use instead, without the turn
 * schedule.
 */
#include "battle/turn/turn_wiring.h"

#include "battle/core/system.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/upkeep/player_upkeep.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/context/use_flags.h"
#include "battle/main/turn_logic.h"
#include "battle/sight/sight_dispatch.h"
#include "battle/turn/player_commands.h"
#include "battle/turn/position_snapshot.h"
#include "battle/turn/scope_stack.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_step.h"
#include "battle/turn/use_runs.h"
#include "battle/turn/weapon_flick.h"
#include "battle/unit/object.h"

namespace velkor::battle::turn {

namespace {

void install_use_runs() {
  logic::use_run_hooks_t& hooks = logic::use_run_hooks();
  hooks.acquire_command_scope = [] { return std::shared_ptr<void>(acquire_command_scope()); };
  // The units a use moved get their step follow-ups and the player's sight as a turn's do.
  hooks.watch_positions = [](system_t& system) {
    // The snapshot has to be taken here, before the use changes any position. It is shared because
    // the returned callback outlives this call and std::function needs a callable it can copy.
    auto snapshot = std::make_shared<position_snapshot_t>(make_snapshot(system));
    return logic::use_run_hooks_t::after_use_t(
        [snapshot](act::orders_t& orders, const std::shared_ptr<act::action_t>& action) {
          const moved_units_t moved = collect_moved_units(*snapshot);
          // A use that moved nobody triggers no sight dispatch at all.
          if (moved.previous.empty()) return;
          if (action) {
            sight::dispatch_sight_with_callbacks(moved.previous, *action, moved.relocated, true);
          } else {
            sight::dispatch_sight(moved.previous, orders, moved.relocated, true);
          }
        });
  };
  logic::install_weapon_flick_check();
  logic::install_turn_runner(step_turn);
}

void install_services() {
  turn_services_t services;
  services.run_player_use = [](act::orders_t& orders, unit::unit_t& player, logic::use_context_t& use,
                               std::int32_t value,
                               bool turned) { logic::run_player_use(orders, player, use, value, turned); };
  services.run_skill_use = [](act::orders_t& orders, unit::unit_t& unit, logic::use_context_t& use,
                              logic::use_flags_t flags, std::int32_t value, bool turned) {
    // The flags arrive by value, so the pointer handed on is good only for the duration of this
    // call.
    logic::run_skill_use(orders, unit, use, &flags, value, turned);
  };
  services.flick_weapon = [](act::orders_t& orders, unit::unit_t& player) {
    logic::flick_weapon(orders, player);
  };
  install_turn_services(std::move(services));
}

}  // namespace

floor_skill_result_t apply_object_skill(system_t& system, unit::ltrap_t& object,
                                        const info::skillinf_t& skill) {
  floor_skill_result_t result;
  const std::shared_ptr<unit::unit_t> player = system.find_player_unit();
  if (player == nullptr) return result;
  // An object without an information record is valued with record id 0.
  const std::int32_t record_id = object.info != nullptr ? object.info->id : 0;
  result.value = logic::use_skill_record(result.orders, *player, object.serial, record_id, &skill, 1);
  return result;
}

void install_turn_step() {
  install_use_runs();
  install_services();
  // Works on a copy, so entries not assigned below keep what turn_logic() returned. The local
  // shares its name with the namespace, but a name before :: never resolves to a variable, so
  // logic:: still reaches the functions.
  turn_logic_t logic = turn_logic();
  logic.prepare_turn = [](system_t&) { ++logic::action_serial_counter(); };
  // The node hands over the contexts it owns; the use writes its results into them.
  logic.step_turn = [](system_t&, unit::unit_t& player, bool dash, const logic::use_context_t* use) {
    if (use == nullptr) return logic::act_with_attack(player, dash);
    return logic::act_with_context(player, dash, const_cast<logic::use_context_t&>(*use));
  };
  logic.step_move = [](system_t&, unit::unit_t& player, std::int32_t direction, bool dash) {
    // The dash flag becomes step_turn's reduced_turn: after a dashing step only the (0, 0) entry
    // runs.
    return step_turn(player, logic::step_move(player, &direction), dash, false);
  };
  logic.run_without_command = [](system_t&, unit::unit_t* player, bool dash, bool catching_up) {
    if (player == nullptr) return act::orders_t{};
    // The empty braces are an empty producer, meaning no command; catching_up becomes the resume
    // flag.
    return step_turn(*player, {}, dash, catching_up);
  };
  logic.open_player_turn = [](system_t& system) {
    system.companions_pending = true;
    system.enemies_pending = true;
    return logic::run_player_turn_end(system);
  };
  logic.run_free_action = [](system_t&, unit::unit_t& player, logic::use_context_t& use) {
    free_action_t action;
    logic::run_player_use(action.orders, player, use, 0, false);
    return action;
  };
  logic.apply_use = [](system_t& system, unit::unit_t& player, logic::use_context_t& use) {
    act::orders_t orders;
    // Only the record, the two values and the mode byte are carried over into a new context; the
    // rest of the given one has no effect, and no results come back in it.
    logic::use_skill_record(orders, player, use.reserved_1, use.reserved_2, use.skill, use.armed);
    play_orders(system, orders);
  };
  logic.apply_object_skill = apply_object_skill;
  install_turn_logic(std::move(logic));
}

}  // namespace velkor::battle::turn
