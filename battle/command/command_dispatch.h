#pragma once
// The command part of the top node's pass: the binding samples, then the readers and what they
// start, in a fixed order; and the three pieces the node runs itself: the log history, the radar
// mode keys and the diagonal guide.
#include "battle/main/main.h"

namespace velkor::battle {

// True when a command was issued in this pass.
bool dispatch_commands(main_t& main, inputter::state_t& state);

// The turn lock, the face request and the diagonal lock as held this pass.
void sample_bindings(main_t& main);
// While the node is ready: the wheel or the log keys open the history scrolled by one step.
void open_log_history(main_t& main, inputter::state_t& state);
// The middle button and the radar keys cycle the radar through its modes 1, 2, 3.
void step_radar_mode(main_t& main, inputter::state_t& state);
// The grid and the oblique rays through the player while the diagonal lock is held.
void update_diagonal_guide(main_t& main);

// Hands the node its command input (the press buffering, the pick, the dispatch and the attack
// preview).
void install_command_input();

}  // namespace velkor::battle
