#pragma once
// A running dash: the steps the player still takes by itself, the last cell it passed and the
// units to be placed before the next step.
#include <cstdint>
#include <map>

#include "battle/stratum/grid.h"

namespace velkor::battle {

struct dash_t {
  std::int32_t remaining = 0;
  bool active = true;
  grid_point_t last_cell{0, 0};
  // Unit serial to the point the unit is put on before the next step.
  std::map<std::int32_t, grid_point_t> placements;
};

}  // namespace velkor::battle
