#pragma once
// Counts of the changes to which units a battle's unit map holds and to where they stand, over
// the whole process. A walk that compares every unit with what it saw before (the turn's
// position snapshot, before and after each action) is spared while the count it read stays, so
// every lasting write of either goes through here. A write undone before the acting unit's turn
// ends (a probe of where a unit could stand, put back by its guard) need not count.
#include <cstdint>

#include "battle/unit/object.h"

namespace velkor::battle::unit {

struct placement_changes_t {
  std::uint64_t unit_map = 0;
  std::uint64_t areas = 0;
};

inline placement_changes_t placement_changes;

// After a unit joined, left or was replaced in a system's unit map.
inline void note_unit_map_change() { ++placement_changes.unit_map; }

inline void set_area(unit_t& unit, const grid_rect_t& area) {
  unit.area = area;
  ++placement_changes.areas;
}

}  // namespace velkor::battle::unit
