/*
 * Converts grid points and direction numbers to world points and angles, and turns actors, with
 * NaN standing for no value.
 */
#include "interface/motion/actor_motion.h"

#include <cmath>
#include <limits>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/puppet_pose.h"

namespace velkor::Interface {

D3DXVECTOR3 unset_point() {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  return {kNaN, kNaN, kNaN};
}

// NaN never equals itself, so == could not find the unset point; a point with only one or two NaN
// axes counts as set.
bool is_unset(const D3DXVECTOR3& point) { return std::isnan(point.x) && std::isnan(point.y) && std::isnan(point.z); }

D3DXVECTOR3 world_of(battle::float_point_t point) {
  const battle::world_point_t world = battle::float_point_to_world(point);
  return {world.x, 0.0f, world.z};
}

D3DXVECTOR3 world_of(battle::grid_point_t cell) { return world_of(battle::grid_point_to_float(cell)); }

void turn_actor(actor_t& actor, float angle) {
  if (std::isnan(angle)) return;
  // The facing is stored even when the figure must not turn.
  actor.facing = angle;
  const bool fixed_pose = actor.info_record != nullptr && (actor.info_record->flags & actor_flag_fixed_pose) != 0;
  if (fixed_pose || actor.is_hugged()) return;
  puppet_pose::set_yaw(actor.puppet.get(), actor.facing + actor.facing_base);
}

float direction_angle(std::int32_t direction) {
  // The unsigned cast puts negatives out of range too; direction 2 gives 2 · 6.2831855 / 8, about
  // 1.5708.
  if (static_cast<std::uint32_t>(direction) >= 8u) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(direction) * 6.2831855f / 8.0f;
}

}  // namespace velkor::Interface
