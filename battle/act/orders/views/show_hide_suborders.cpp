/*
 * Turns the listed items into show or hide requests on the view, each hung on the node passed as
 * `wait`. An item whose owner has died is passed over. Reading an item also empties its owner
 * reference, so firing the same suborder a second time requests nothing.
 */
#include "battle/act/orders/views/show_hide_suborders.h"

#include "battle/core/view.h"

namespace velkor::battle::act {

namespace {

// The item's owner while it lives; the item's own reference is emptied either way.
std::shared_ptr<void> take_owner(std::weak_ptr<void>& owner) {
  // The lock must come before the reset, because an emptied reference can no longer be locked.
  std::shared_ptr<void> strong = owner.lock();
  owner.reset();
  return strong;
}

}  // namespace

void shows_so<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  for (entry_t& item : items) {
    const std::shared_ptr<void> owner = take_owner(item.second);
    if (!owner) continue;
    iface.show(*wait, item.first, owner, Interface::fade_spec_t{option_a}, Interface::fade_spec_t{option_b}, level);
  }
}

void hides_so<0>::fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) {
  for (entry_t& item : items) {
    const std::shared_ptr<void> owner = take_owner(std::get<2>(item));
    if (!owner) continue;
    iface.hide(*wait, std::get<0>(item), owner, Interface::fade_spec_t{option_a}, Interface::fade_spec_t{option_b},
               level, std::get<1>(item));
  }
}

}  // namespace velkor::battle::act
