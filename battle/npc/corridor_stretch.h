#pragma once
// The corridor stretch between two corridor cells: the cells strictly between them along one
// recorded corridor of the floor, when no obstacle stands there.
#include <vector>

#include "battle/stratum/floor_structure.h"

namespace velkor::battle::npc {

struct corridor_stretch_t {
  bool found = false;
  // The target lies before the start in the corridor's walking order.
  bool backwards = false;
  // The cells strictly between start and target, in walking order from the start.
  std::vector<stratum::grid_no> inner;
};

// `obstacles` sorted. Not found unless both cells lie outside rooms on one corridor (the first
// such in the floor's corridor order) with no obstacle between them.
corridor_stretch_t corridor_route(const stratum::floor_structure_t& floor, stratum::grid_no start,
                                  stratum::grid_no target, const std::vector<stratum::grid_no>& obstacles);

}  // namespace velkor::battle::npc
