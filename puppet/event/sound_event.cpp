#include "device/sound/sound_play.h"
#include "puppet/event/event_kinds.h"

namespace velkor::puppet {

// The sound's handle goes at once: the sound plays to its end on its own.
void sound_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const {
  velkor::sound::play(name.c_str(), volume, 0.0f, nullptr);
}

}  // namespace velkor::puppet
