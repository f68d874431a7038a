#pragma once
// Runs a staging call with a unit standing at a recorded placement, then puts the unit back.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::act {

struct unit_placement_t {
  std::weak_ptr<unit::unit_t> unit;
  grid_point_t cell{0, 0};
  std::int32_t dir = 0;
};

// A unit that is gone runs nothing. The unit's cell, area and direction are restored also when
// the staging throws; the exception is dropped, as a failed staging only loses its actor.
void with_unit_at(const unit_placement_t& placement, const std::function<void(unit::unit_t&)>& staging);

}  // namespace velkor::battle::act
