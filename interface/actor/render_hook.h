#pragma once
// The hook a model actor's figure calls around its draw: while the cockpit's spotlight is on, the
// spotlight's own light is off for the figure and the ambient colour is the spotlight's.
#include "puppet/implement.h"

namespace velkor::Interface {

class actor_t;

// The hook keeps `actor`; the actor takes it off its figure before it dies.
puppet::implement_t::render_callback_t make_render_hook(actor_t& actor);

}  // namespace velkor::Interface
