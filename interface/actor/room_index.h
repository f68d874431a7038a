#pragma once
// The room a floor cell lies in, as the actors' markers cache it.
#include <cstdint>

namespace velkor::stratum {
class floor_structure_t;
}

namespace velkor::Interface {

// The 0-based room index of the cell, or -1: outside the grid (unsigned compare, so negative
// coordinates too), in no room, or without floor.
std::int32_t room_index_at(const stratum::floor_structure_t* floor, const std::int32_t cell[2]);

}  // namespace velkor::Interface
