#pragma once
// First-match searches over the battle system's unit map, in serial order; empty entries are
// skipped. The placement search finds a unit that blocks a rectangle; the point searches find the
// first unit a test accepts, optionally near a user's area.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "battle_records/grid_point.h"
#include "battle/core/unit_map.h"
#include "battle/stratum/rect_intersects.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {

using unit_map_t = battle::unit_map_t;
using unit_position_t = unit_map_t::const_iterator;

// The area grown by the margin on every side; a negative margin counts as 0.
inline grid_rect_t widened_area(const grid_rect_t& area, std::int32_t margin) {
  const std::int32_t m = std::max(margin, 0);
  return {unit::wrapping_add(area.x0, -m), unit::wrapping_add(area.z0, -m), unit::wrapping_add(area.x1, m),
          unit::wrapping_add(area.z1, m)};
}

// A unit overlapping `rect` blocks a placement of `self`, except a companion that still comes
// after a player-side `self` this turn: unhugged, not moved, not acted, and later in the turn
// order (the player first, then the companions by their walk keys).
bool blocks_placement(const unit::unit_t& self, const unit::unit_t& unit, const grid_rect_t& rect);
unit_position_t find_blocking_unit(unit_position_t first, unit_position_t last, const unit::unit_t& self,
                                   const grid_rect_t& rect);

template <class Test>
unit_position_t find_unit_at_point(unit_position_t first, unit_position_t last, const Test& test) {
  return std::find_if(first, last,
                      [&test](const auto& entry) { return entry.second && test(*entry.second); });
}

template <class Test>
unit_position_t find_unit_at_point_with_margin(unit_position_t first, unit_position_t last, const Test& test,
                                               const grid_rect_t& user_area, std::int32_t margin) {
  const grid_rect_t near = widened_area(user_area, margin);
  return find_unit_at_point(
      first, last, [&](const unit::unit_t& unit) { return rect_intersects(near, unit.area) && test(unit); });
}

}  // namespace velkor::battle::logic
