/*
 * Converts a grid direction to a facing angle through the direction's step; a step of (0, 1) gives
 * a quarter turn plus another, which is pi.
 */
#include "interface/motion/stepback_facing.h"

#include <cmath>
#include <limits>

#include "battle/stratum/grid.h"
#include "interface/motion/actor_motion.h"

namespace velkor::Interface {

float stepback_facing(std::int32_t direction) {
  const battle::grid_point_t step = battle::dir_step(static_cast<std::uint32_t>(direction));
  // Tested first because atan2(0, 0) returns 0, which would pass for a real facing.
  if (step.x == 0 && step.z == 0) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::atan2(static_cast<double>(step.z), static_cast<double>(step.x))) + kQuarterTurn;
}

}  // namespace velkor::Interface
