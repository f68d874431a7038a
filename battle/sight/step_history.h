#pragma once
// A unit's step into its history: the old and the new cell, or only the new one in the turn the
// history is to be cleared.
#include <cstddef>
#include <cstdint>

namespace velkor::battle::logic {
class log_t;
}

namespace velkor::battle::sight {

// Room exits a computer-controlled unit keeps as waypoints, newest first.
inline constexpr std::size_t kWaypointCap = 5;

void record_step(logic::log_t& controller, std::int32_t new_cell, std::int32_t old_cell, std::int32_t turn);

}  // namespace velkor::battle::sight
