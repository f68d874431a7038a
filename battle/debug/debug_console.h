#pragma once
// The battle's hidden console: while the battle waits for a command, words typed with the
// Applications key held end the battle with a chosen result, jump floors, restore or drain the
// player, step levels, toggle the radar layers and dump the battle state to the log.
#include <functional>

#include "battle/act/order.h"
#include "scene/node/frame_state.h"

namespace velkor::battle {

class main_t;
class system_t;

// One pass of the console; true when a word consumed the pass. A word that acts clears the
// state's input flag so that nothing else acts on this pass's input.
bool run_debug_command(main_t& main, inputter::state_t& state);

// Removes every enemy at once and answers their death orders; the turn logic installs it.
using enemy_sweep_t = std::function<act::orders_t(system_t&)>;
void install_enemy_sweep(enemy_sweep_t sweep);

// Makes the top node run the console first in each input pass.
void install_debug_console();

}  // namespace velkor::battle
