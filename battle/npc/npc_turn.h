#pragma once
// One computer-controlled unit's chance to act: an enemy runs the enemy turn, a companion the
// companion turn, any other unit does nothing.
#include <cstdint>

#include "battle/turn/turn_services.h"

namespace velkor::battle::npc {

// Raises the action sequence number first, so that the log orders of the call carry their own
// value. An enemy that acted forgets the foes its step tactics had chosen.
std::int32_t run_npc_turn(const turn::npc_call_t& call);

// Puts `run_npc_turn` into the turn step's services.
void install_npc_turns();

}  // namespace velkor::battle::npc
