#pragma once
// The actor one frame of a sustained actor command works on.
#include <memory>

#include "interface/command/command.h"
#include "scene/node/frame_state.h"

namespace velkor::Interface {

// Null while time stands still; null once the actor is gone, and the command then finishes.
std::shared_ptr<actor_t> frame_actor(sustained_actor_command_t& command, const inputter::state_t& state);

}  // namespace velkor::Interface
