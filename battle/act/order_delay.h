#pragma once
// Where an order's commands go when it may be delayed: behind the node it starts from, or behind
// a wait of the delay pushed there when the delay is above 0 (NaN and negatives wait for nothing).
#include "battle/act/toppable.h"

namespace velkor::battle::act {

// `wait` keeps the wait node, if one was made, for as long as the caller pushes behind it.
driver::has_push_t& behind_delay(Interface::interface_t& iface, driver::has_push_t& previous, double delay,
                                 toppable_t::node_ptr& wait);

}  // namespace velkor::battle::act
