/*
 * Turns a grid direction into debug text, checking -1 and the range before the name array is
 * indexed.
 */
#include "battle_records/direction_name.h"

namespace velkor::battle {

std::string get_direction_name(std::int32_t direction) {
  static const char* const names[8] = {"North", "NE", "East", "SE", "South", "SW", "West", "NW"};
  if (direction == -1) return "Unknown";
  if (direction >= 0 && direction < 8) return names[direction];
  return std::to_string(direction);
}

}  // namespace velkor::battle
