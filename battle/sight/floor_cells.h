#pragma once
// The floor's rooms as the sight code asks for them, by cell index (-1 outside the grid).
#include <cstdint>
#include <vector>

#include "battle/stratum/grid.h"

namespace velkor::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace velkor::battle
namespace velkor::stratum {
class floor_structure_t;
}

namespace velkor::battle::sight {

// The system's floor structure, null before a floor is built.
stratum::floor_structure_t* floor_of(const system_t* system);
// The 0-based room of a cell, -1 in a corridor, outside the grid or without a floor.
std::int32_t room_of_cell(const system_t* system, std::int32_t cell);
// The room of the unit's area (its corner cell).
std::int32_t room_of_unit(const unit::unit_t& unit);
// The unit's corner cell index, -1 outside the grid.
std::int32_t cell_of_unit(const unit::unit_t& unit);

}  // namespace velkor::battle::sight
