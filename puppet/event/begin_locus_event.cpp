/*
 * Passes the event's owner and trail parameters on to the puppet's begin_locus.
 */
#include "puppet/event/event_kinds.h"

namespace velkor::puppet {

void begin_locus_t::fire(puppet_t* /*handle*/, implement_t& puppet) const { puppet.begin_locus(owner, param); }

}  // namespace velkor::puppet
