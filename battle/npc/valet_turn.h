#pragma once
// A companion's turn: follow the party through warps, step off a shared cell, follow the
// trail of the leader and the party, use skills, fight what the standard attack reaches and
// otherwise keep next to the leader, away from the enemies.
#include <cstdint>

#include "battle/turn/turn_services.h"
#include "battle/unit/object.h"

namespace velkor::battle::npc {

// 0 nothing done; -1 moved or chose to stand; any other value the result of a skill use.
std::int32_t run_valet_turn(const turn::npc_call_t& call);

// Only in game-mode kind 3: whether the unit's standard attack finds a target from where it
// stands. False in every other mode and without a standard attack.
bool enemy_in_attack_reach(unit::unit_t& unit, const unit::vision_t& vision);

}  // namespace velkor::battle::npc
