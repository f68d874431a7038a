/*
 * Reports the event's code and value to the puppet's callback; without a handle nothing is
 * reported.
 */
#include "puppet/event/event_kinds.h"

namespace velkor::puppet {

void callback_t::fire(puppet_t* handle, implement_t& puppet) const {
  if (puppet.event_callback && handle != nullptr) puppet.event_callback(handle, code, value);
}

}  // namespace velkor::puppet
