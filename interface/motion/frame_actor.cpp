/*
 * Gates one command frame: the stopped clock is checked first, so a pause never finishes a
 * command.
 */
#include "interface/motion/frame_actor.h"

namespace velkor::Interface {

std::shared_ptr<actor_t> frame_actor(sustained_actor_command_t& command, const inputter::state_t& state) {
  if (!state.running) return nullptr;
  std::shared_ptr<actor_t> actor = command.current_actor();
  if (!actor) command.finish();
  return actor;
}

}  // namespace velkor::Interface
