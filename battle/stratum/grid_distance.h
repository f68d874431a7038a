#pragma once
// Distances on the battle grid between points and unit areas. Areas are measured at their four
// corner cells only, not at the cells between them.
#include <cstdint>

#include "battle/stratum/grid.h"

namespace velkor::battle {

// The smallest king-move distance from the point to one of the area's corner cells.
std::int32_t chebyshev_distance(grid_point_t point, const grid_rect_t& area);
// The same with |dx| + |dz|.
std::int32_t manhattan_distance(grid_point_t point, const grid_rect_t& area);

std::int32_t area_distance(const grid_rect_t& a, const grid_rect_t& b);
std::int32_t area_manhattan_distance(const grid_rect_t& a, const grid_rect_t& b);
// max(|dx|, |dz|).
std::int32_t point_distance(grid_point_t p, grid_point_t q);

// `value` brought into [low, high) by whole periods; high must exceed low.
std::int32_t wrap_into_range(std::int32_t value, std::int32_t low, std::int32_t high);

}  // namespace velkor::battle
