#pragma once
// The battle floor as the stage sees it: the floor's tiles handed to the stage loader as its
// grid, the stage's field-info record kept in the floor, and the grid's text dump for the debug
// console.
#include <cstdint>

#include "battle/stratum/floor_structure.h"
#include "model/stage/stage_grid.h"
#include "model/stage/stage_loader.h"
#include "vlib/random/xorshift.h"

namespace velkor::stratum {

// One cell per tile: its kind, room and whether it is drawn (has ground).
SStageGrid stage_grid_of(const floor_structure_t& floor);

// The cell's room number minus one while below the cell count; -1 otherwise and beyond the grid.
std::int32_t room_index_of_cell(const floor_structure_t& floor, std::uint32_t cell);

// Stores the field-info record of the stage path's "folder\name" in the floor (its option bits
// size the outer band), then loads the stage; `random` is only copied.
bool LoadStageModels(floor_structure_t& floor, SStageWork& work, const Xorshift::xorshift128_t& random,
                     std::int32_t mode, const char* stage_path);

// The floor map's own dump, an empty line, then the stage grid, to the log.
void DumpStageGrid(const floor_structure_t& floor);

}  // namespace velkor::stratum
