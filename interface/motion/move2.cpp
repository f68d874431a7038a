/*
 * Moves an actor in a straight line from where it stands on the command's first frame to the
 * centre of interest given as target, with an optional arc on top. Each advance asks for the actor
 * first and, without one, returns before any time is counted. Elapsed time then gives the fraction
 * of the way, and once the duration is reached the exact target is set, the unit may turn, and the
 * command finishes.
 */
#include "interface/motion/move2.h"

#include <cmath>

#include "interface/actor/actor.h"
#include "interface/motion/actor_motion.h"
#include "interface/motion/frame_actor.h"
#include "interface/motion/dust_puff.h"

namespace velkor::Interface {
namespace {

constexpr float kPuffSize = 6.0f;

}  // namespace

move2_t::move2_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, std::int32_t final_direction,
                 double duration, bool dust, float hop_height)
    : sustained_actor_command_t(owner, unit, true),
      start_position(unset_point()),
      target_position(world_of(target)),
      duration(duration),
      dust(dust),
      final_direction(final_direction) {
  // The arc is 0 at both ends and peaks half way: a height of 8 gives 6 at a quarter of the way.
  if (hop_height > 0.0f) hop = fit_parabola3(0.0f, 0.0f, 0.5f, hop_height, 1.0f, 0.0f);
}

void move2_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> found = frame_actor(*this, state);
  if (!found) return;
  actor_t& actor = *found;
  // The start is read here and not in the constructor, because the actor may have moved between
  // the two.
  if (is_unset(start_position)) {
    start_position = actor.position();
    if (dust && hop) spawn_dust_puff(start_position, kPuffSize);
  }
  elapsed += state.elapsed;
  if (elapsed < duration) {
    const double t = duration == 0.0 ? 1.0 : (duration < 0.0 ? 0.0 : elapsed / duration);
    const auto f = static_cast<float>(t);
    D3DXVECTOR3 at = start_position + (target_position - start_position) * f;
    if (hop) {
      at.y += (*hop)(f);
      actor.set_position(at);
      return;
    }
    actor.set_position(at);
    if (dust) {
      // The timer starts at a full interval, so the first frame with time raises dust: 0.025 +
      // 0.016 passes 0.025 and leaves 0.016. A frame raises one puff at most.
      dust_timer += state.elapsed;
      if (dust_timer > kDustInterval) {
        dust_timer -= kDustInterval;
        // Puffs shrink from 6 towards 1 on the way; at a quarter of it the size is 3.5.
        spawn_dust_puff(actor.position(), kPuffSize - 5.0f * std::sqrt(f));
      }
    }
    return;
  }
  if (dust && hop) spawn_dust_puff(target_position, kPuffSize);
  actor.set_position(target_position);
  if (final_direction != -1) turn_actor(actor, direction_angle(final_direction));
  finish();
}

}  // namespace velkor::Interface
