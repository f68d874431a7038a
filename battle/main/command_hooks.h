#pragma once
// The command input of the top node's pass: the press buffering, the pointer pick, the readers
// and their dispatch, and the attack preview at the end of the pass. They are built above the
// game-data interface, which the node lies below, so the command input installs them; a node
// without them runs its pass without reading commands.
#include <functional>

#include "scene/node/frame_state.h"

namespace velkor::battle {

class main_t;

struct command_hooks_t {
  // While nothing holds the screen and input is allowed: live presses into the buffered slots.
  std::function<void(main_t&, const inputter::state_t&)> buffer_presses;
  std::function<void(main_t&, const inputter::state_t&)> pick_cell;
  // The samples, readers and their consumers in dispatch order; true when a command was issued.
  std::function<bool(main_t&, inputter::state_t&)> dispatch;
  std::function<void(main_t&, bool hide)> end_of_pass;
  // A command wait begins: the kept guide goes and the hover marker recomputes its cell.
  std::function<void(main_t&)> wait_begins;
  // A dash step: the kept guide goes.
  std::function<void(main_t&)> drop_guide;
};

void install_command_hooks(command_hooks_t hooks);
const command_hooks_t& command_hooks();

}  // namespace velkor::battle
