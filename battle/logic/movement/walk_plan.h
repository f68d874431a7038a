#pragma once
// What a planned walk leaves for the battle controller: how far the user goes from where it
// stood, and the companions that change places with it, each with the cell it ends on.
#include <cstdint>
#include <set>

#include "battle_records/grid_point.h"

namespace velkor::battle::logic {

struct displaced_unit_t {
  std::int32_t serial = 0;
  grid_point_t cell{0, 0};
  friend bool operator<(const displaced_unit_t& a, const displaced_unit_t& b) {
    if (a.serial != b.serial) return a.serial < b.serial;
    return a.cell.x != b.cell.x ? a.cell.x < b.cell.x : a.cell.z < b.cell.z;
  }
};

struct walk_plan_t {
  std::int32_t steps = 0;  // the Chebyshev distance from the start to the end
  bool active = true;
  grid_point_t start{0, 0};
  std::set<displaced_unit_t> displaced;
};

}  // namespace velkor::battle::logic
