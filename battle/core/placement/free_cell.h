#pragma once
// The ring order of cells around a point and the free-cell searches over it: summons, drops,
// rewards and initial units are put on the first cell near a point that the placement test
// accepts.
#include <cstdint>
#include <optional>

#include "battle/stratum/grid.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle {

class system_t;

// Handed unchanged to `system_t::can_enter`.
struct placement_query_t {
  std::uint8_t doorway_rule = 0;
  std::int32_t move_mode = 0;
  std::int32_t size = 1;
  std::int32_t kind_id = 0;
  system_t* system = nullptr;
};

struct free_cell_t {
  std::int32_t x;
  std::int32_t z;
  bool found;
};

// The index-th cell of the ring order around the origin, turned so that index 1 is the
// neighbour in `direction` (8 acts as 0). Outer rings start straight ahead and walk around the
// square. The invalid point for a direction outside 0 to 8 or a negative index.
grid_point_t ring_offset(std::int32_t index, std::int32_t direction);

// The query that places an item of the record: its kind as the move mode.
placement_query_t item_placement_query(system_t& system, const info::unitinf_t& record);

// The first accepted cell of ring indices 0 to 199; else the origin, not found.
free_cell_t find_free_grid_around(grid_point_t origin, std::int32_t direction, const placement_query_t& query);
// The same from `start`; with a preferred point, the first ring's accepted cell nearest to it
// (the lower index on a tie) before the outer rings are tried.
free_cell_t find_free_grid_near(grid_point_t origin, std::int32_t direction, const placement_query_t& query,
                                std::int32_t start, std::optional<grid_point_t> preferred = std::nullopt);

}  // namespace velkor::battle
