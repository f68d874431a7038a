#pragma once
// Who a top-level order is about, and how it takes its place in the sequence. Outside a scoped
// action an order names its unit and waits behind the unit's pending work; inside one it names
// the unit and every unit of the scope and neither follows a chain nor waits. A paired order
// names both units the same way.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/toppable.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// The serials of the units that take part in the running scoped action; null outside one.
using scope_serials_t = std::vector<std::int32_t>;

std::vector<std::int32_t> make_scope_subject_list(const unit::unit_t& unit, const scope_serials_t& scope);
void set_single_subject(act::toppable_t& order, std::int32_t serial, std::uint8_t barrier);
void set_scope_subjects(act::toppable_t& order, const unit::unit_t& unit, const scope_serials_t* scope);
void set_paired_subjects(act::toppable_t& order, const unit::unit_t& unit, const unit::unit_t* paired);

// Moves the order into the vector and returns it.
template <class Order>
Order& push_order(act::orders_t& orders, std::shared_ptr<Order> order) {
  Order& made = *order;
  orders.push_back(std::move(order));
  return made;
}

}  // namespace velkor::battle::logic
