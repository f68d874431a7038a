// Discards: the objects kept alive for the presentation are dropped at the discard point.
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

toppable_t::node_ptr discard_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  return iface->release(previous, std::make_shared<std::vector<std::shared_ptr<void>>>(objects));
}

toppable_t::node_ptr waited_discard_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  if (!(delay > 0.0)) return discard_t::execute(iface, previous);
  const node_ptr waited = iface->wait_time(previous, delay);
  return discard_t::execute(iface, *waited);
}

}  // namespace velkor::battle::act
