#pragma once
// What the turn step calls in the routines built beside it: the NPC turn, the use runs of the
// reactions and the weapon flick. The turn logic's start-up installs the real ones; until a
// routine lands its slot keeps a stand-in that does nothing (the NPC turn answers 0).
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/logic/context/use_flags.h"

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::logic {
class use_context_t;
}

namespace velkor::battle::turn {

// 1 after a hit that knocks the player's weapon away; other values are not acted on.
using flick_weapon_t = std::int32_t;

// One computer-controlled unit's chance to act.
struct npc_call_t {
  act::orders_t& orders;
  std::shared_ptr<act::action_t>& action;
  unit::unit_t& unit;
  // 0..2: 2 in the extra passes, 1 with a non-zero passive-27/28 test, else 0.
  std::int32_t mode;
  unit::unit_t* player;
  std::int32_t phase;
  bool first_pass;
  bool may_move;
  bool valet_flag;
};

struct turn_services_t {
  // 0 nothing done; -1 moved or chose to stand; any other value the result of a skill use.
  std::function<std::int32_t(const npc_call_t&)> run_npc_turn;
  std::function<void(act::orders_t&, unit::unit_t& player, logic::use_context_t& use, std::int32_t value,
                     bool turned)>
      run_player_use;
  std::function<void(act::orders_t&, unit::unit_t& unit, logic::use_context_t& use, logic::use_flags_t flags,
                     std::int32_t value, bool turned)>
      run_skill_use;
  std::function<void(act::orders_t&, unit::unit_t& player)> flick_weapon;
};

// The installed services; every empty slot gets its stand-in.
turn_services_t& turn_services();
void install_turn_services(turn_services_t services);

}  // namespace velkor::battle::turn
