// The orders that mark the phases of a turn: its end, and the start of the enemies' part.
#include "battle/act/runner.h"
#include "battle/act/orders/actors/step_parity.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

void turnend_t::play(runner_t&) {
  if (world_counted) step_parity() = 0;
}

// Once the player's action has opened a hold, the enemies wait for the action's stopper: it moves
// into the first queue behind what came before, and the next steps stop behind it.
toppable_t::node_ptr on_enemy_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  if (runner == nullptr || runner->hold_used == 0 || !runner->step_stopper) return node_of(previous);
  const std::shared_ptr<driver::node_t> stopper = std::move(runner->step_stopper);
  runner->step_stopper.reset();
  iface->first_driver().push(stopper);
  node_ptr handle = previous.push(stopper);
  runner->step_stopper =
      driver::make_node<driver::stopper_t>(std::vector<std::weak_ptr<void>>{std::weak_ptr<void>(handle)});
  return handle;
}

}  // namespace velkor::battle::act
