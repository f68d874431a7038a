#pragma once
// Overlap of two half-open grid rectangles.
#include "battle/stratum/grid.h"

namespace velkor::battle {

// Strict on both axes: rectangles that only touch along an edge do not intersect.
inline bool rect_intersects(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}

}  // namespace velkor::battle
