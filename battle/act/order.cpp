#include "battle/act/order.h"

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"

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

void runner_t::place_units(const std::vector<std::int32_t>& serials) {
  system_t* system = current_system();
  if (iface == nullptr || system == nullptr) return;
  for (std::int32_t serial : serials) {
    const auto unit = system->units.find(serial);
    if (unit == system->units.end() || !unit->second) continue;
    iface->set_actor_point(serial, grid_point_to_world({unit->second->area.x0, unit->second->area.z0}));
  }
}

void order_t::play(runner_t& runner) {
  const std::vector<std::int32_t> named = serials();
  runner.record(kind(), named);
  runner.place_units(named);
}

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
