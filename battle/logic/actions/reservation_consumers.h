#pragma once
// What the death and hide sequences do with the pending reservations: cancelled ones take their
// floor objects away (erased with the running action) and put a withdrawn unit back; ended ones
// expire as their time running out would.
#include <cstdint>
#include <unordered_set>

#include "battle/act/action.h"
#include "data/sections/reserves.h"

namespace velkor::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace velkor::battle

namespace velkor::battle::logic {

// One reservation's end: cancelled, its floor objects are erased with the running action; ended,
// with orders of their own. Either way a withdrawn owner comes back at the cell the record kept.
void cancel_reservation(const data::reserve_t<0>& record, act::action_t& action);
void end_reservation(const data::reserve_t<0>& record, system_t& system, act::orders_t& orders);

void cancel_all_reservations(act::action_t& action);
// Only the reservations whose owner is in the set; the others stay.
void cancel_reservations_of(const std::unordered_set<std::int32_t>& owners, act::action_t& action);
// A reservation use with a negative duration: every reservation of its kind and id leaves the
// table, cancelled with the action when there is one.
void cancel_reservations_by_id(std::int32_t kind, std::int32_t id, act::action_t* action);
// The hide sequence of one unit: its reservations end, the others stay.
void end_reservations_of(system_t& system, const unit::unit_t& unit, act::orders_t& orders);

}  // namespace velkor::battle::logic
