// The marker and hug orders: the floor markers applied, blinded and refreshed behind the
// previous node, and a hug ended with the unit put back on its own cell.
#include <memory>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

toppable_t::node_ptr marker_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  return iface->marker(previous, std::vector<std::int32_t>(markers.begin(), markers.end()));
}

toppable_t::node_ptr marker_blind_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  return iface->marker_blind(previous, blind != 0);
}

toppable_t::node_ptr upd_marker_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  driver::has_push_t* from = &previous;
  node_ptr mode;
  if (set_state != 0) {
    mode = iface->set_marker_mode(previous, state);
    from = mode.get();
  }
  return iface->update_markers(*from, force != 0);
}

// Placed even when the unit already stands on the cell, so the hug's offset is dropped.
toppable_t::node_ptr end_hug_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  const node_ptr placed = iface->locate(previous, partner, x, z);
  const node_ptr turned = iface->turn(*placed, partner, dir, false, false);
  return iface->end_hug(*turned, partner);
}

}  // namespace velkor::battle::act
