#pragma once
// Installs the turn logic into the battle's top node, the command producers and the use runs:
// the node's turn stand-ins give way to the turn step, the player's commands and the start of
// the player's turn.
namespace velkor::battle::turn {

void install_turn_step();

}  // namespace velkor::battle::turn
