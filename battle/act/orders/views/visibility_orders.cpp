// Orders that change what stays visible: hide and show requests, and the darkened scope.
#include <tuple>

#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

// `duration` goes into the argument slot where hides_t passes an opacity. The owner is handed on
// as a weak reference, with no check here that it still lives.
toppable_t::node_ptr hide_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->hide(previous, unit, owner, option_a != 0, option_b != 0, mode, duration);
  return node_of(previous);
}

toppable_t::node_ptr show_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->show(previous, unit, owner, option_a != 0, option_b != 0, mode);
  return node_of(previous);
}

// Entries are only read, not emptied as hides_so does, so the order still holds its owners
// afterwards. Each request uses level -1 and leaves the second option off.
toppable_t::node_ptr hides_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  for (const auto& [unit, opacity, owner] : entries) {
    if (owner.expired()) continue;
    iface->hide(previous, unit, owner, immediate != 0, false, -1, opacity);
  }
  return node_of(previous);
}

// The mode reaches the view only as a yes or no: every nonzero value counts as yes.
toppable_t::node_ptr scope_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->show_scope(previous, size, holder, mode != 0);
  return node_of(previous);
}

}  // namespace velkor::battle::act
