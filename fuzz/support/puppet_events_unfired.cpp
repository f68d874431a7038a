// The puppet table's reader makes its motions' events but never fires them. Firing reaches into
// the whole puppet (its accessories, trails, attach points and effects), which would bring the
// puppet, effect and scene libraries into the fuzz build for this one target; here firing aborts.
#include <cstdlib>

#include "puppet/event/event_kinds.h"

namespace velkor::puppet {

void sound_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const { std::abort(); }
void callback_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const { std::abort(); }
void smoke_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const { std::abort(); }
void show_accessory_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const { std::abort(); }
void hide_accessory_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const { std::abort(); }
void begin_locus_t::fire(puppet_t* /*handle*/, implement_t& /*puppet*/) const { std::abort(); }

}  // namespace velkor::puppet
