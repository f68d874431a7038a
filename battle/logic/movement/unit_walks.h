#pragma once
// The turn logic's walks over the battle system's companion map: each is one body under the
// common walk (battle/core/unit_walk.h), so units that die or join mid-walk are handled alike.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/stratum/grid.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

using unit_visit_t = std::function<void(unit::unit_t&)>;
using unit_test_t = std::function<bool(unit::unit_t&)>;

// Neither inactive nor hidden from the AI.
bool is_active_unit(const unit::unit_t& unit);

void notify_units_of_step(system_t& system, const unit_visit_t& check);
std::vector<float_point_t> collect_unit_centres(system_t& system);
// Whether an active unit overlaps `area` widened by `margin`; the area's owner counts too.
bool any_unit_in_widened_area(system_t& system, const grid_rect_t& area, std::int32_t margin);
bool any_unit_within_scope(system_t& system, const unit::unit_t& position, std::int32_t room,
                           const scope_t& scope);
// Active units within the user's scope, by the room number of their corner cell; the map lives
// in the turn memory.
using units_by_room_t = std::pmr::multimap<std::int32_t, std::shared_ptr<unit::unit_t>>;
units_by_room_t collect_units_by_room(system_t& system, const unit::unit_t& user, std::int32_t room,
                                      const scope_t& scope);
void notify_units_for_enemy(system_t& system, const unit_visit_t& routine);
// The units before `unit` in walk order whose area starts at its corner cell; true when the
// walk reached `unit`.
bool collect_units_on_cell(system_t& system, const unit::unit_t& unit,
                           std::vector<std::shared_ptr<unit::unit_t>>& found);
bool find_unit_for_order_builder(system_t& system, const unit_test_t& test);
// Whether a unit other than `unit` is its foe (relation code 2) and lies in its scope cells.
bool any_hostile_unit_in_scope(system_t& system, const unit::unit_t& unit);
// The same with the unit's standard reach read beforehand (`standard_reach`).
bool any_hostile_unit_in_scope(system_t& system, const unit::unit_t& unit, const standard_reach_t& reach);
// Lowers each minimum to the squared corner distance of the nearest other unit.
void nearest_distances(system_t& system, const unit::unit_t& a, const unit::unit_t& b,
                       std::int64_t& distance_a, std::int64_t& distance_b);
// Appends the serials of the units at 1.0 raw HP or more to the action's living units.
void collect_living_units(system_t& system, act::action_t& action);
void apply_to_each_unit(system_t& system, const unit_visit_t& routine);

}  // namespace velkor::battle::logic
