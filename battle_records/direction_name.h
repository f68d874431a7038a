#pragma once
// The English name of a grid direction, as the battle's debug texts show it.
#include <cstdint>
#include <string>

namespace velkor::battle {

// -1 "Unknown", 0 to 7 the compass names from "North" clockwise; any other value its number.
std::string get_direction_name(std::int32_t direction);

}  // namespace velkor::battle
