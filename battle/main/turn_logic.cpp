#include "battle/main/turn_logic.h"

#include <set>
#include <string>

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

// Said once per stand-in: a held key runs a turn every pass while the turns are stand-ins.
void not_available(const char* what) {
  static std::set<std::string> said;
  if (said.insert(what).second) LogPrintf("battle\\btMain(-1): %s is not available yet.", what);
}

}  // namespace

void install_turn_logic(turn_logic_t logic) {
  turn_logic_t& target = installed();
  target = std::move(logic);
  if (!target.prepare_turn) target.prepare_turn = [](system_t&) { not_available("prepare_turn"); };
  if (!target.step_turn)
    target.step_turn = [](system_t&, unit::unit_t&, bool, const logic::use_context_t*) {
      not_available("step_turn");
      return act::orders_t{};
    };
  if (!target.step_move)
    target.step_move = [](system_t&, unit::unit_t&, std::int32_t, bool) {
      not_available("step_turn");
      return act::orders_t{};
    };
  // Asked every pass a key or the pointer asks for a step: the direction the player can step in,
  // sliding along walls toward the pointer.
  if (!target.player_step_direction)
    target.player_step_direction = [](system_t&, unit::unit_t& player, std::int32_t direction, float angle) {
      return logic::resolve_player_step(player, direction, angle);
    };
  if (!target.run_without_command)
    target.run_without_command = [](system_t&, unit::unit_t*, bool, bool) {
      not_available("step_turn");
      return act::orders_t{};
    };
  if (!target.open_player_turn)
    target.open_player_turn = [](system_t&) {
      not_available("start_turn");
      return act::orders_t{};
    };
  if (!target.update_sight)
    target.update_sight = [](system_t&, unit::unit_t&) {
      not_available("update_sight");
      return act::orders_t{};
    };
  if (!target.take_dash_flag)
    target.take_dash_flag = [](system_t&, unit::unit_t& player) { return player.alternate_turn_query(); };
  if (!target.apply_use)
    target.apply_use = [](system_t&, unit::unit_t&, logic::use_context_t&) { not_available("apply_use"); };
  if (!target.run_free_action)
    target.run_free_action = [](system_t&, unit::unit_t&, logic::use_context_t&) {
      not_available("run_free_action");
      return free_action_t{};
    };
  if (!target.make_valet_join_orders)
    target.make_valet_join_orders = [](system_t& system, const data::kept_valet_t& valet) {
      act::orders_t orders;
      logic::join_kept_valet(orders, system, valet);
      return orders;
    };
  if (!target.apply_object_skill)
    target.apply_object_skill = [](system_t&, unit::ltrap_t&, const info::skillinf_t&) {
      not_available("apply_skill");
      return floor_skill_result_t{};
    };
  if (!target.action_state)
    target.action_state = [](system_t&, unit::unit_t& player) { return logic::hold_reason(player); };
}

void play_orders(system_t& system, const act::orders_t& orders) {
  if (!orders.empty()) act::play_orders(system.view.get(), orders);
}

const turn_logic_t& turn_logic() {
  if (!installed().prepare_turn) install_turn_logic({});
  return installed();
}

}  // namespace velkor::battle
