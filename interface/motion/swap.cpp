/*
 * Moves a figure's display point along a half circle while its alpha runs between 0 and 1. The
 * constructor fixes the angles and alphas; advance does nothing until the wait object is gone,
 * then looks up the actor and interpolates both by elapsed time. Set-up happens even while the
 * frame is not running, but the clock stands still then.
 */
#include "interface/motion/swap.h"

#include <algorithm>
#include <cmath>

#include "interface/actor/actor.h"
#include "interface/actor/puppet_pose.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

constexpr float kSwapPi = 3.14159265f;

// Into [-pi, pi).
float swap_wrapped_angle(float angle) {
  // fmod keeps the sign of its first argument, so a negative result is raised by one period. An
  // angle of 4 becomes about -2.28.
  const float period = 2.0f * kSwapPi;
  float shifted = std::fmod(angle + kSwapPi, period);
  if (shifted < 0.0f) shifted += period;
  return shifted - kSwapPi;
}

}  // namespace

swap_t::swap_t(implement_t* owner, std::int32_t unit, bool circling_in, battle::float_point_t centre,
               battle::float_point_t cell, std::weak_ptr<const void> wait, double duration)
    : sustained_command_t(owner),
      wait(std::move(wait)),
      unit(unit),
      radius(std::hypot(cell.x - centre.x, cell.z - centre.z)),
      cell(cell),
      centre(centre),
      duration(std::max(duration, 2.2250738585072014e-308)) {
  // Both ways turn towards smaller angles. With centre (2, 2) and cell (3, 2), theta is 0, and
  // circling out passes (2, 1) to end at (1, 2).
  const float theta = swap_wrapped_angle(std::atan2(cell.z - centre.z, cell.x - centre.x));
  if (circling_in) {
    angle_from = theta + kSwapPi;
    angle_to = theta;
    alpha_from = 0.0;
    alpha_to = 1.0;
  } else {
    angle_from = theta;
    angle_to = theta - kSwapPi;
    alpha_from = 1.0;
    alpha_to = 0.0;
  }
  priority = kAdvanceKey;
  ++advancer::inserted_count;
}

// If no actor is found, needs_setup stays set and the next frame tries again. The starting alpha
// is written at once, before the first movement.
void swap_t::set_up() {
  const std::shared_ptr<actor_t> found = owner->find_actor(unit);
  if (!found) return;
  actor = found;
  needs_setup = false;
  if (found->puppet) alpha = found->puppet->alpha_handle();
  if (alpha) *alpha = alpha_from;
}

void swap_t::place_figure(battle::float_point_t point) {
  const std::shared_ptr<actor_t> found = actor.lock();
  if (!found || !found->puppet) return;
  const battle::world_point_t world = battle::float_point_to_world(point);
  puppet_pose::set_display_point(found->puppet.get(), D3DXVECTOR3(world.x, 0.0f, world.z));
}

void swap_t::advance(const inputter::state_t& state) {
  // An empty weak pointer counts as expired, so a swap with nothing to wait for starts straight
  // away.
  if (!wait.expired()) return;
  if (needs_setup) set_up();
  if (!state.running) return;
  elapsed += state.elapsed;
  if (elapsed < duration) {
    const double t = elapsed / duration;
    if (alpha) *alpha = alpha_from + (alpha_to - alpha_from) * t;
    angle = static_cast<float>(angle_from + (angle_to - angle_from) * t);
    place_figure({centre.x + radius * std::cos(angle), centre.z + radius * std::sin(angle)});
    return;
  }
  // The figure ends as it should stay: on its cell, at its end alpha.
  if (alpha) *alpha = alpha_to;
  // A figure that circled out ended on the far side; it goes back to its cell now that its alpha
  // is 0.
  place_figure(cell);
  finish();
}

}  // namespace velkor::Interface
