/*
 * Passes held objects to a command behind the timing wait and leaves the suborder empty, so its
 * own lifetime no longer keeps them alive.
 */
#include "battle/act/orders/items/discard_suborders.h"

#include "battle/core/view.h"

namespace velkor::battle::act {

void discard_object_t<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  iface.release(*wait, std::move(object));
  object.reset();
}

void discard_objects_t<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  iface.discard_objects(*wait, std::move(objects));
  // The destructor still gives this list back as a spare, so it must hold no objects by then.
  objects.clear();
}

}  // namespace velkor::battle::act
