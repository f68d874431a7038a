#include "battle/act/order.h"

#include <utility>

#include "battle/act/runner.h"

namespace velkor::battle::act {

void order_t::play(runner_t& runner) {
  if (runner.recording()) runner.record(kind(), serials());
}

void suborder_t::run(Interface::interface_t*, anchor_pair_t&, const timing_t&) {}

namespace {

orders_t& spare_orders() {
  thread_local orders_t spare;
  return spare;
}

}  // namespace

orders_t take_spare_orders() {
  orders_t taken = std::move(spare_orders());
  spare_orders() = orders_t();
  return taken;
}

void give_back_orders(orders_t&& played) {
  played.clear();
  if (played.capacity() > spare_orders().capacity()) spare_orders() = std::move(played);
}

void play_orders(Interface::interface_t* iface, const orders_t& orders) {
  runner_t runner(iface);
  for (const std::shared_ptr<order_t>& order : orders)
    if (order) order->play(runner);
}

}  // namespace velkor::battle::act
