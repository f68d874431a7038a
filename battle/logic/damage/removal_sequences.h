#pragma once
// The sequences that change the set of units after a use's actions have run: every hostile unit
// vanishes when the last key unit (type bit 9) falls, and a hit target splits, multiplies or
// changes into other units as its cue records say.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/context/target_entry.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

// The battle the unit stands in: its owner, else the current one (null without a battle).
system_t* battle_of(const unit::unit_t& unit);

// A unit with type bit 9 and at least 1.0 raw HP is on the floor.
bool any_key_unit_alive(const system_t& system);

// The executor's removal after key units fell: while a key unit lives only the fallen units'
// reservations are cancelled; else every enemy-side unit is taken off with the action.
void remove_fallen_units(act::action_t& action, unit::unit_t& unit,
                         const std::vector<std::shared_ptr<unit::unit_t>>& fallen,
                         const use_presentation_t& present);
// The same rule for the HP change at a turn's end: top-level orders, the units erased from the
// unit map. With `serials` the orders name those units too.
void remove_fallen_units_orders(act::orders_t& orders, unit::unit_t& unit, double time,
                                const std::vector<std::int32_t>& serials);

// A unit of the kind made from the target at the cell: its facing and level, and the target's
// bits 9 and 10; null when it cannot be made.
std::shared_ptr<unit::unit_t> make_from_target(system_t& system, const info::unitinf_t& kind,
                                               grid_point_t cell, const unit::unit_t& target);

// The cue sequences; each does nothing without its cue. Answer whether a unit was created.
bool split_target(act::action_t& action, target_entry_t& target);
bool multiply_target(act::action_t& action, target_entry_t& target);
bool change_target(act::action_t& action, target_entry_t& target);

// Corner distances between two squares of cells: the smallest distance between a corner cell of
// one and a corner cell of the other.
std::int32_t chebyshev_corner_distance(const grid_rect_t& a, const grid_rect_t& b);
std::int32_t manhattan_corner_distance(const grid_rect_t& a, const grid_rect_t& b);

}  // namespace velkor::battle::logic
