/*
 * Logs the record's text behind the given wait, passing on its key, owner and cancel handle;
 * without a text it does nothing.
 */
#include "battle/act/orders.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

void show_log_t<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  if (!text) return;
  iface.log_unless(*wait, static_cast<std::int64_t>(log_key), *text, owner, cancel);
}

}  // namespace velkor::battle::act
