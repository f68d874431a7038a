#include "interface/state/stop_motion.h"

#include "interface/actor/actor.h"
#include "puppet/player.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

void stop_motion(actor_t& actor) {
  puppet::implement_t* figure = actor.puppet ? actor.puppet->get() : nullptr;
  if (figure == nullptr || !figure->player || !figure->player->direct) return;
  // Clears the direct flag and lets the standing motions choose again.
  figure->update_passive(true);
}

}  // namespace velkor::Interface
