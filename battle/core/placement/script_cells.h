#pragma once
// The cells that scripts name for what they put on the battle floor. The battle uses a cell a
// script gives as it is, so the cell is checked first: one off the grid, on a wall or held by
// another unit or object is refused with one log line, and nothing stands there.
#include "battle_records/grid_point.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle {

class system_t;

// True when what the record describes may stand at the grid cell by the test the battle's own
// placements use. Otherwise logs one line under the binding's name with the cell as the script
// wrote it (two short of the grid's) and gives false. With `replacing_player` the player units
// do not hold their cells: the player placed there takes their place.
bool script_cell_is_free(system_t& system, const info::unitinf_t& record, grid_point_t cell, const char* binding,
                         bool replacing_player = false);

}  // namespace velkor::battle
