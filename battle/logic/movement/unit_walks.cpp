/*
 * Runs the turn logic's questions and updates over the battle system's companions, each as a small
 * body handed to a shared walk. A body that returns true ends the walk and makes the function's
 * answer true, so searches return true on a match while collectors return false to go on. Plain
 * visits use a wrapper whose body returns nothing and cannot stop early. The scope queries differ
 * in cost: the hostile-unit search rules units out by relation and bounds before it places any
 * cells.
 */
#include "battle/logic/movement/unit_walks.h"

#include <algorithm>

#include "battle/core/turn_memory.h"
#include "battle/core/unit_walk.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/stratum/floor_structure.h"

namespace velkor::battle::logic {
namespace {

using unit_ptr_t = std::shared_ptr<unit::npc_unit_t>;

// Hands the body a reference instead of the shared pointer, so bodies that need to keep a unit
// have to use `for_each_companion`.
template <class Body>
void visit_each(system_t& system, const Body& body) {
  visit_each_companion(system, [&body](const unit_ptr_t& unit) { body(*unit); });
}

std::int64_t squared_distance(const unit::unit_t& a, const unit::unit_t& b) {
  // Widened to 64 bits before subtracting, so coordinates far apart do not overflow the
  // difference.
  const std::int64_t dx = static_cast<std::int64_t>(a.area.x0) - b.area.x0;
  const std::int64_t dz = static_cast<std::int64_t>(a.area.z0) - b.area.z0;
  return dx * dx + dz * dz;
}

}  // namespace

bool is_active_unit(const unit::unit_t& unit) { return !unit.inactive && !unit.ai_inactive(); }

void notify_units_of_step(system_t& system, const unit_visit_t& check) { visit_each(system, check); }

std::vector<float_point_t> collect_unit_centres(system_t& system) {
  std::vector<float_point_t> centres;
  visit_each(system, [&centres](const unit::unit_t& unit) { centres.push_back(rect_center(unit.area)); });
  return centres;
}

bool any_unit_in_widened_area(system_t& system, const grid_rect_t& area, std::int32_t margin) {
  // The low edges move down and the high edges up: 5..6 with a margin of 2 becomes 3..8.
  const grid_rect_t near{unit::wrapping_add(area.x0, -margin), unit::wrapping_add(area.z0, -margin),
                         unit::wrapping_add(area.x1, margin), unit::wrapping_add(area.z1, margin)};
  return for_each_companion(system, [&near](const unit_ptr_t& unit) {
    return is_active_unit(*unit) && rect_intersects(unit->area, near);
  });
}

bool any_unit_within_scope(system_t& system, const unit::unit_t& position, std::int32_t room,
                           const scope_t& scope) {
  return for_each_companion(system, [&](const unit_ptr_t& unit) {
    return is_active_unit(*unit) && is_within_scope(position, *unit, room, scope);
  });
}

units_by_room_t collect_units_by_room(system_t& system, const unit::unit_t& user, std::int32_t room,
                                      const scope_t& scope) {
  // Allocates from the turn's pool, so the returned map must not outlive that pool.
  units_by_room_t by_room(turn_pool(&system));
  const stratum::floor_structure_t* floor = system.stratum ? system.stratum->structure.get() : nullptr;
  for_each_companion(system, [&](const unit_ptr_t& unit) {
    if (is_active_unit(*unit) && is_within_scope(user, *unit, room, scope)) {
      // Without a floor structure every unit gets -1 and they share one group. Units with the same
      // number keep their walk order, as a multimap inserts equal keys behind one another.
      const std::int32_t index = floor != nullptr ? floor->room_index_at({unit->area.x0, unit->area.z0}) : -1;
      by_room.emplace(index, unit);
    }
    return false;
  });
  return by_room;
}

void notify_units_for_enemy(system_t& system, const unit_visit_t& routine) { visit_each(system, routine); }

bool collect_units_on_cell(system_t& system, const unit::unit_t& unit,
                           std::vector<std::shared_ptr<unit::unit_t>>& found) {
  return for_each_companion(system, [&](const unit_ptr_t& other) {
    if (other.get() == &unit) return true;
    // Matches are appended; whatever the caller already had in `found` stays.
    if (other->area.x0 == unit.area.x0 && other->area.z0 == unit.area.z0) found.push_back(other);
    return false;
  });
}

bool find_unit_for_order_builder(system_t& system, const unit_test_t& test) {
  return for_each_companion(system, [&test](const unit_ptr_t& unit) { return test(*unit); });
}

bool any_hostile_unit_in_scope(system_t& system, const unit::unit_t& unit) {
  return any_hostile_unit_in_scope(system, unit, standard_reach(unit));
}

bool any_hostile_unit_in_scope(system_t& system, const unit::unit_t& unit, const standard_reach_t& reach) {
  // Borrowed from the turn memory and held for the whole walk, since the cells placed for the
  // first candidate are reused for the later ones.
  const auto cells = turn_memory_of(&system).cell_lists.lend();
  // The scope's cells are placed once a unit the relation keeps stands within their offsets'
  // bounds; one outside them stands on none of the cells.
  const scope_offsets_t scope = scope_offsets_of(reach);
  const placed_bounds_t bounds(*scope.offsets, unit);
  bool placed = false;
  return for_each_companion(system, [&](const unit_ptr_t& other) {
    // The cheap tests come first: most work is saved when a unit fails on relation or bounds,
    // because the cells are then not placed for it.
    if (other.get() == &unit || !relation_visible(unit, *other, 2)) return false;
    if (!bounds.may_reach(other->area)) return false;
    if (!placed) {
      place_scope_into(*cells, unit, scope);
      placed = true;
    }
    return in_range(unit, other->area, false, *cells);
  });
}

// The distances are both input and output, so the caller has to start them high enough. Each unit
// is skipped only for its own minimum, so `b` counts towards `distance_a` if the walk meets it:
// corners (0, 0) and (3, 4) lower a starting 100 to 25.
void nearest_distances(system_t& system, const unit::unit_t& a, const unit::unit_t& b,
                       std::int64_t& distance_a, std::int64_t& distance_b) {
  visit_each(system, [&](const unit::unit_t& other) {
    if (&other != &a) distance_a = std::min(distance_a, squared_distance(a, other));
    if (&other != &b) distance_b = std::min(distance_b, squared_distance(b, other));
  });
}

void collect_living_units(system_t& system, act::action_t& action) {
  visit_each(system, [&action](const unit::unit_t& unit) {
    // A unit with a fraction below one, such as 0.5 HP, does not count as living here.
    if (unit.get_raw_hp() >= 1.0) action.living_units.push_back(unit.serial);
  });
}

void apply_to_each_unit(system_t& system, const unit_visit_t& routine) { visit_each(system, routine); }

}  // namespace velkor::battle::logic
