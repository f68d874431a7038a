/*
 * Chooses the node to push behind; after a delay the returned reference is to the node `wait`
 * holds.
 */
#include "battle/act/order_delay.h"

#include "battle/core/view.h"

namespace velkor::battle::act {

driver::has_push_t& behind_delay(Interface::interface_t& iface, driver::has_push_t& previous, double delay,
                                 toppable_t::node_ptr& wait) {
  if (!(delay > 0.0)) return previous;
  wait = iface.wait_time(previous, delay);
  return *wait;
}

}  // namespace velkor::battle::act
