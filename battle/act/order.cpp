#include "battle/act/order.h"

#include "battle/core/recording_view.h"

namespace velkor::battle::act {

void runner_t::record(const std::string& kind, const std::vector<std::int32_t>& serials) {
  auto* view = dynamic_cast<Interface::recording_view_t*>(iface);
  if (view == nullptr) return;
  Interface::played_command_t played;
  played.queue = "order";
  played.operation = kind;
  played.serial = serials.empty() ? 0 : serials.front();
  for (std::int32_t serial : serials) played.numbers.push_back(serial);
  view->play_log.push_back(std::move(played));
}

void order_t::play(runner_t& runner) { runner.record(kind(), serials()); }

void play_orders(Interface::interface_t* iface, const orders_t& orders) {
  runner_t runner(iface);
  for (const std::shared_ptr<order_t>& order : orders)
    if (order) order->play(runner);
}

}  // namespace velkor::battle::act

namespace velkor::battle::act {

std::int64_t& event_serial() {
  static std::int64_t serial = 0;
  return serial;
}

}  // namespace velkor::battle::act
