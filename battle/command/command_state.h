#pragma once
// What the command input keeps beside each top node, made on the node's first pass, and the
// mouse-cursor service's pointer questions the readers ask.
#include "battle/command/hover_marker.h"
#include "battle/main/main.h"
#include "device/input/input_direction.h"

namespace velkor::battle {

command_parts_t& command_parts(main_t& main);
// The guide kept for the facing reader, or null.
const input_info::direction_state_t* kept_guide(const command_parts_t& parts);
void keep_guide(main_t& main, const input_info::direction_state_t& gesture);
// The hover is computed again on the next pass.
void reset_marker_cell(command_parts_t& parts);

// The pointer hides until the mouse moves; the mouse counts as used; whether it does.
void hide_pointer_until_moved();
void mark_pointer_in_use();
bool pointer_in_use();

}  // namespace velkor::battle
