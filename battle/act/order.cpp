/*
 * Holds the default behaviour of orders and suborders, the reuse of order lists, and the loop that
 * plays a list on one runner.
 */
#include "battle/act/order.h"

#include <utility>

#include "battle/act/runner.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::act {

void order_t::play(runner_t& runner) {
  if (runner.recording()) runner.record(kind(), serials());
}

void suborder_t::run(Interface::interface_t*, anchor_pair_t&, const timing_t&) {}

orders_t take_spare_orders() { return take_spare<orders_t>(); }

void give_back_orders(orders_t&& played) { give_back_spare(std::move(played)); }

// The runner lives until the loop ends, so bookkeeping one order leaves in it is seen by the next.
void play_orders(Interface::interface_t* iface, const orders_t& orders) {
  runner_t runner(iface);
  for (const std::shared_ptr<order_t>& order : orders)
    if (order) order->play(runner);
}

}  // namespace velkor::battle::act
