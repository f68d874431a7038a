/*
 * Hangs one timed log line on the node it is given, or nothing when it holds no text.
 */
#include "battle/act/orders.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

void show_log_t<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  if (!text) return;
  const log_key_halves_t key = split_log_key(log_key);
  iface.log_unless(*wait, key.low, key.high, *text, owner, cancel);
}

}  // namespace velkor::battle::act
