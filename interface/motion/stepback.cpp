/*
 * Slides an actor in a straight line to a point while it faces away from it, then gives it its
 * final facing. The first frame with an actor records the start and makes the first turn; later
 * frames only move the actor by the elapsed fraction. On reaching the duration the exact target is
 * set before the last turn.
 */
#include "interface/motion/stepback.h"

#include <algorithm>
#include <cmath>

#include "interface/actor/actor.h"
#include "interface/motion/actor_motion.h"
#include "interface/motion/frame_actor.h"

namespace velkor::Interface {
namespace {

// The floor for the duration, which keeps the division in advance from dividing by zero.
constexpr double kShortestStepBack = 2.220446049250313e-16;

}  // namespace

stepback_t::stepback_t(implement_t* owner, std::int32_t unit, battle::float_point_t target, float final_facing,
                       float height, double duration)
    : sustained_actor_command_t(owner, unit, true),
      start_position(unset_point()),
      target_position(world_of(target)),
      final_facing(final_facing),
      height(height),
      duration(std::isnan(duration) ? kShortestStepBack : std::max(duration, kShortestStepBack)) {}

void stepback_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> found = frame_actor(*this, state);
  if (!found) return;
  actor_t& actor = *found;
  if (is_unset(start_position)) {
    elapsed = 0.0;
    start_position = actor.position();
    // Without a distance on the floor there is no direction to face away from, and atan2(0, 0)
    // would still yield an angle.
    if (start_position.x != target_position.x || start_position.z != target_position.z) {
      // A slide along +x alone gives atan2(0, negative), which is pi, plus the quarter turn.
      turn_actor(actor, std::atan2(target_position.z - start_position.z, start_position.x - target_position.x) +
                            kQuarterTurn);
    }
  }
  elapsed += state.elapsed;
  if (elapsed < duration) {
    actor.set_position(start_position + (target_position - start_position) * static_cast<float>(elapsed / duration));
    return;
  }
  actor.set_position(target_position);
  turn_actor(actor, final_facing);
  finish();
}

}  // namespace velkor::Interface
