#pragma once
// Leaving the command wait after a command, and opening pop-ups from it: each opening plays
// "se001" once and keeps the top node busy until the pop-up closes.
#include <memory>

#include "scene/node/frame_state.h"

namespace velkor::battle {

class main_t;

// Nothing later in the pass acts on its input; the win flow runs as the wait closes.
void end_command_input(main_t& main, inputter::state_t& state, bool with_sound);
// False for an empty or expired pop-up.
bool open_modal(main_t& main, const std::shared_ptr<void>& popup);
bool open_modal_from_command(main_t& main, inputter::state_t& state, const std::shared_ptr<void>& popup);
void open_manual(main_t& main, inputter::state_t& state);

}  // namespace velkor::battle
