#pragma once
// An enemy's turn: a back step from an adjacent foe, a skill, a side step around a foe,
// pursuit and attack, keeping away, corridor following, the room patrol, heading for an exit,
// and a last skill attempt, tried in that order.
#include <cstdint>

#include "battle/turn/turn_services.h"

namespace velkor::battle::npc {

// The skill action an enemy steps back with, when the skill table holds it.
inline constexpr std::int32_t kBackStepSkill = 0x10000083;
// The battle message logged after a back step.
inline constexpr std::int32_t kBackStepMessage = 268;
// The condition a side step leaves on a unit in mode 1.
inline constexpr std::int32_t kSideStepCondition = 0x24000034;

// 0 nothing done; -1 moved or acted through the movement routines; otherwise the non-zero
// result of the skill use.
std::int32_t run_enemy_turn(const turn::npc_call_t& call);

}  // namespace velkor::battle::npc
