#pragma once
// The turn logic's idle parts, for battle tests that run the main node without the turn library
// or the sight: a turn, a use or a sight refresh does nothing and produces no orders.
#include "battle/main/turn_logic.h"

namespace test_support {

template <class Result>
struct idle_turn_part_t {
  template <class... Args>
  Result operator()(Args&&...) const {
    return Result{};
  }
};

template <class Slot>
void make_idle_if_unset(Slot& slot) {
  if (!slot) slot = idle_turn_part_t<typename Slot::result_type>{};
}

template <class Slot>
bool is_idle_turn_part(const Slot& slot) {
  return slot.template target<idle_turn_part_t<typename Slot::result_type>>() != nullptr;
}

// `logic` with every part it leaves unset idle; the parts the rules give (the player's step
// direction, the dash flag, a kept companion's join, the action state) stay the battle's own.
inline velkor::battle::turn_logic_t with_idle_turns(velkor::battle::turn_logic_t logic) {
  make_idle_if_unset(logic.prepare_turn);
  make_idle_if_unset(logic.step_turn);
  make_idle_if_unset(logic.step_move);
  make_idle_if_unset(logic.run_without_command);
  make_idle_if_unset(logic.open_player_turn);
  make_idle_if_unset(logic.update_sight);
  make_idle_if_unset(logic.apply_use);
  make_idle_if_unset(logic.run_free_action);
  make_idle_if_unset(logic.apply_object_skill);
  return logic;
}

// Whether any part of the installed turn logic is idle.
inline bool any_idle_turn_part(const velkor::battle::turn_logic_t& logic) {
  return is_idle_turn_part(logic.prepare_turn) || is_idle_turn_part(logic.step_turn) ||
         is_idle_turn_part(logic.step_move) || is_idle_turn_part(logic.run_without_command) ||
         is_idle_turn_part(logic.open_player_turn) || is_idle_turn_part(logic.update_sight) ||
         is_idle_turn_part(logic.apply_use) || is_idle_turn_part(logic.run_free_action) ||
         is_idle_turn_part(logic.apply_object_skill);
}

}  // namespace test_support
