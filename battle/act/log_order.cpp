#include "battle/act/orders.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

void log_t::play(runner_t& runner) {
  order_t::play(runner);
  if (runner.iface == nullptr) return;
  for (const std::string& line : lines)
    runner.iface->log_unless(runner.iface->second_driver(), command_serial, line, owner, {});
}

}  // namespace velkor::battle::act
