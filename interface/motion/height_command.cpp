/*
 * Changes an actor's height alone, taking x and z from its current position; the default hook does
 * nothing.
 */
#include "interface/motion/height_command.h"

#include "interface/actor/actor.h"

namespace velkor::Interface {

void height_command_t::on_height(actor_t&, float) {}

void height_command_t::move_to_height(actor_t& actor, float height) {
  const D3DXVECTOR3& at = actor.position();
  actor.set_position(D3DXVECTOR3(at.x, height, at.z));
}

}  // namespace velkor::Interface
