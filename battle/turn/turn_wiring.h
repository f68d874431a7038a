#pragma once
// Installs the turn logic into the battle's top node, the command producers and the use runs:
// the node's turn stand-ins give way to the turn step, the player's commands and the start of
// the player's turn.
#include "battle/main/turn_logic.h"

namespace velkor::battle::turn {

void install_turn_step();

// A floor object's own skill as the player's use of a bare record, valued by the object's serial
// and record id; a negative result makes the node collect the floor objects anew.
floor_skill_result_t apply_object_skill(system_t& system, unit::ltrap_t& object,
                                        const info::skillinf_t& skill);

}  // namespace velkor::battle::turn
