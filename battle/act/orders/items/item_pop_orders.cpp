// The item pop-ups: a top-level order and a timed suborder, both through the HUD's item pop-up.
#include "battle/act/orders/items/burn_item.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/view.h"

namespace velkor::battle::act {
namespace {

constexpr std::int32_t kLongPop = 1;
constexpr std::int32_t kShortPop = 2;

}  // namespace

toppable_t::node_ptr pop_item_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->pop_item(previous, item, cell, by_unit ? kShortPop : kLongPop);
  return node_of(previous);
}

void burn_item_t<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  iface.pop_item(*wait, item_id, {x, z}, serial != 0 ? kShortPop : kLongPop);
}

}  // namespace velkor::battle::act
