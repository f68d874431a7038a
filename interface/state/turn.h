#pragma once
// Turning a unit's figure: a lean of one degree toward the screen's centre line, and a heading
// of one of the eight directions.
#include <cstdint>

namespace velkor::Interface {

class actor_t;

// Direction 0 to 7; 8 or more changes only the lean. The figure keeps its pose while its record
// fixes it or while it is held in a hug; refresh redraws it at the new heading at once.
void turn(actor_t& actor, std::int32_t direction, bool lean, bool refresh);

}  // namespace velkor::Interface
