#pragma once
// The turn resolution as the top node drives it. The turn library and the sight install these at
// start-up; a part nobody installed logs an error line when called, produces no orders and leaves
// the counters alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/main/dash.h"

namespace velkor::info {
struct skillinf_t;
}
namespace velkor::data {
struct kept_valet_t;
}

namespace velkor::battle {

class system_t;
namespace unit {
class unit_t;
class ltrap_t;
}
namespace logic {
class use_context_t;
}

// The orders a floor object's own skill produced and the skill's result.
struct floor_skill_result_t {
  act::orders_t orders;
  std::int32_t value = 0;
};

// A free action's orders and the dash it starts, if any.
struct free_action_t {
  act::orders_t orders;
  std::unique_ptr<dash_t> dash;
};

struct turn_logic_t {
  // Opens a new turn journal.
  std::function<void(system_t&)> prepare_turn;
  // One turn with the player's command (a use, or none for the plain commands).
  std::function<act::orders_t(system_t&, unit::unit_t& player, bool dash, const logic::use_context_t* use)> step_turn;
  // One turn whose command is the player's step in a direction.
  std::function<act::orders_t(system_t&, unit::unit_t& player, std::int32_t direction, bool dash)> step_move;
  // The direction the player may step in for a requested one (0-7) and an angle: the requested
  // one, else a neighbour chosen by the angle, else -1.
  std::function<std::int32_t(system_t&, unit::unit_t& player, std::int32_t direction, float angle)>
      player_step_direction;
  // The rest of a turn in which the player gives no command.
  std::function<act::orders_t(system_t&, unit::unit_t* player, bool dash, bool catching_up)> run_without_command;
  // The start of the player's turn.
  std::function<act::orders_t(system_t&)> open_player_turn;
  // The player's sight from the player's cell, when the set-up ends.
  std::function<act::orders_t(system_t&, unit::unit_t& player)> update_sight;
  // 0 free; 3 and 4 under the two losing conditions, 5 under both; others restricted.
  std::function<std::int32_t(system_t&, unit::unit_t& player)> action_state;
  // The player controller's dash flag, cleared first when the player lacks passive 27.
  std::function<bool(system_t&, unit::unit_t& player)> take_dash_flag;
  // A use applied at once without orders, the player's per-turn record cleared first.
  std::function<void(system_t&, unit::unit_t& player, logic::use_context_t& use)> apply_use;
  // A use outside the turn order.
  std::function<free_action_t(system_t&, unit::unit_t& player, logic::use_context_t& use)> run_free_action;
  // The orders that bring a kept companion back onto the floor; the rules' join by default.
  std::function<act::orders_t(system_t&, const data::kept_valet_t& valet)> make_valet_join_orders;
  // A floor object's own skill, applied at once for the object.
  std::function<floor_skill_result_t(system_t&, unit::ltrap_t& object, const info::skillinf_t& skill)>
      apply_object_skill;
};

void install_turn_logic(turn_logic_t logic);
// The parts of the turn logic nobody installed, by name; the start-up refuses to run a battle
// without them.
std::vector<std::string> missing_turn_logic();
// Plays the orders, when there are any, in order on the system's view.
void play_orders(system_t& system, const act::orders_t& orders);
const turn_logic_t& turn_logic();

}  // namespace velkor::battle
