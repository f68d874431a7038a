#include "battle/act/order.h"

#include "battle/act/runner.h"

namespace velkor::battle::act {

void order_t::play(runner_t& runner) {
  if (runner.recording()) runner.record(kind(), serials());
}

void suborder_t::run(Interface::interface_t*, anchor_pair_t&, const timing_t&) {}

void play_orders(Interface::interface_t* iface, const orders_t& orders) {
  runner_t runner(iface);
  for (const std::shared_ptr<order_t>& order : orders)
    if (order) order->play(runner);
}

}  // namespace velkor::battle::act
