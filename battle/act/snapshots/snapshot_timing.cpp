/*
 * Small pure rules that turn an action's moments, areas and directions into delays, places and
 * heights.
 */
#include "battle/act/snapshots/snapshot_timing.h"

#include <algorithm>
#include <cmath>

namespace velkor::battle::act {

// The highest-ranked flag wins, in the order 0x20, 0x40, 0x80. With moments 1.0 and 3.0, flag 0x40
// gives 1.0, so the change shows at 2.0.
double presentation_offset(std::uint8_t skill_flags, double moment0, double moment6) {
  const double span = moment6 - moment0;
  if ((skill_flags & 0x20) != 0) return span;
  if ((skill_flags & 0x40) != 0) return span * 0.5;
  if ((skill_flags & 0x80) != 0) return span * 0.25;
  return 0.0;
}

double walk_time(const grid_rect_t& from, const grid_rect_t& to) {
  const world_point_t a = rect_center_to_world(from);
  const world_point_t b = rect_center_to_world(to);
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  if (!(distance > 0.0f)) return 0.0;
  // World distance 5 takes half a second, 10 a full one.
  return distance / 5.0 * 0.5;
}

grid_rect_t pileup_shown_area(const grid_rect_t& from, const grid_rect_t& to, std::int32_t facing) {
  if (!(from == to)) return to;
  const grid_point_t step = dir_step(static_cast<std::uint32_t>(facing));
  return {to.x0 - step.x, to.z0 - step.z, to.x1 - step.x, to.z1 - step.z};
}

// A delay of 0 becomes 0.05 for the own unit; the frame minimum only matters for negative delays.
double pileup_delay(bool own_unit, double delay) { return own_unit ? std::max(1.0 / 60.0, delay + 0.05) : delay; }

// Heights fall from 5 at direction 0 to 1 at direction 4, alike on both sides; 2, 6 and invalid
// directions get 3.
float miss_effect_height(std::int32_t hit_dir) {
  switch (hit_dir) {
    case 0:
      return 5.0f;
    case 1:
    case 7:
      return 4.0f;
    case 3:
    case 5:
      return 2.0f;
    case 4:
      return 1.0f;
    default:
      return 3.0f;
  }
}

}  // namespace velkor::battle::act
