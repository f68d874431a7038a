/*
 * Holds the program's single table of functions that resolve a turn and makes each slot callable.
 * Installing replaces the whole table, then gives every empty slot either a working default or a
 * placeholder that logs and returns an empty result. The missing-parts check recognises
 * placeholders by their type, so a slot filled that way still counts as missing. Reading the table
 * before any install fills it first, so callers can call a slot without testing it.
 */
#include "battle/main/turn_logic.h"

#include <set>
#include <string>
#include <type_traits>

#include "battle/core/system.h"
#include "battle/logic/summons/companion_joins.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/unit/object.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

turn_logic_t& installed() {
  static turn_logic_t logic;
  return logic;
}

// A part of the turn logic nobody installed: the start-up refuses to start without it, and a call
// says so (once per part, since a held key runs a turn every pass) and produces nothing.
template <class Result>
struct never_installed_t {
  const char* what;
  template <class... Args>
  Result operator()(Args&&...) const {
    // There is one set per result type and argument types; slots that share both are told apart by
    // name.
    static std::set<std::string> said;
    if (said.insert(what).second)
      LogPrintf("battle\\btMain(-1): error. The turn logic's %s was never installed; the turn does nothing.", what);
    return Result{};
  }
};

template <class Slot>
void fill_missing(Slot& slot, const char* what) {
  if (!slot) slot = never_installed_t<typename Slot::result_type>{what};
}

template <class Slot>
void note_missing(std::vector<std::string>& missing, const Slot& slot, const char* what) {
  // target() matches only the exact stored type, so this must name the same placeholder type that
  // fill_missing stores.
  if (!slot || slot.template target<never_installed_t<typename Slot::result_type>>() != nullptr)
    missing.push_back(what);
}

}  // namespace

void install_turn_logic(turn_logic_t logic) {
  turn_logic_t& target = installed();
  // Nothing is merged: slots left empty in a second install lose the functions of the first.
  target = std::move(logic);
  fill_missing(target.prepare_turn, "prepare_turn");
  fill_missing(target.step_turn, "step_turn");
  fill_missing(target.step_move, "step_move");
  // Asked every pass a key or the pointer asks for a step: the direction the player can step in,
  // sliding along walls toward the pointer.
  if (!target.player_step_direction)
    target.player_step_direction = [](system_t&, unit::unit_t& player, std::int32_t direction, float angle) {
      return logic::resolve_player_step(player, direction, angle);
    };
  fill_missing(target.run_without_command, "run_without_command");
  fill_missing(target.open_player_turn, "open_player_turn");
  fill_missing(target.update_sight, "update_sight");
  if (!target.take_dash_flag)
    target.take_dash_flag = [](system_t&, unit::unit_t& player) { return player.alternate_turn_query(); };
  fill_missing(target.apply_use, "apply_use");
  fill_missing(target.run_free_action, "run_free_action");
  if (!target.make_valet_join_orders)
    target.make_valet_join_orders = [](system_t& system, const data::kept_valet_t& valet) {
      act::orders_t orders;
      logic::join_kept_valet(orders, system, valet);
      return orders;
    };
  fill_missing(target.apply_object_skill, "apply_object_skill");
  if (!target.action_state)
    target.action_state = [](system_t&, unit::unit_t& player) { return logic::hold_reason(player); };
}

std::vector<std::string> missing_turn_logic() {
  // Going through turn_logic() means a call before any install reports all nine names below. The
  // four slots with real defaults are never listed.
  const turn_logic_t& logic = turn_logic();
  std::vector<std::string> missing;
  note_missing(missing, logic.prepare_turn, "prepare_turn");
  note_missing(missing, logic.step_turn, "step_turn");
  note_missing(missing, logic.step_move, "step_move");
  note_missing(missing, logic.run_without_command, "run_without_command");
  note_missing(missing, logic.open_player_turn, "open_player_turn");
  note_missing(missing, logic.update_sight, "update_sight");
  note_missing(missing, logic.apply_use, "apply_use");
  note_missing(missing, logic.run_free_action, "run_free_action");
  note_missing(missing, logic.apply_object_skill, "apply_object_skill");
  return missing;
}

void play_orders(system_t& system, const act::orders_t& orders) {
  if (!orders.empty()) act::play_orders(system.view.get(), orders);
}

const turn_logic_t& turn_logic() {
  // Every install leaves prepare_turn set, so an empty one means that none has happened. Installs
  // assign into the same object, so a reference kept across one sees the new functions.
  if (!installed().prepare_turn) install_turn_logic({});
  return installed();
}

}  // namespace velkor::battle
