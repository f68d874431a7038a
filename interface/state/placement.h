#pragma once
// Putting a unit's figure on the floor grid. The cached cell (and its room) is updated before the
// figure moves. An unset (0x80000000) or NaN coordinate, or a cell off the floor, leaves both
// the cell and the position as they were.
#include <cstdint>

namespace velkor::Interface {

class actor_t;

// At the figure's present height.
void locate(actor_t& actor, std::int32_t x, std::int32_t z);
// A NaN height is the floor.
void locate_at_height(actor_t& actor, std::int32_t x, std::int32_t z, float height);
// A point in grid units; the cell is the point rounded half to even. A NaN height is the floor.
void place_at(actor_t& actor, float x, float z, float height);
// A NaN height changes nothing.
void set_height(actor_t& actor, float height);

}  // namespace velkor::Interface
