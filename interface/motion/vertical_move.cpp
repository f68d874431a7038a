/*
 * Raises or lowers a figure between two heights by scaled time: each frame adds to the elapsed
 * time, eases the fraction, sets the height and then reports it through on_height. The launch is
 * the same move with fixed heights, duration and a linear exponent.
 */
#include "interface/motion/vertical_move.h"

#include <algorithm>
#include <cmath>

#include "interface/actor/actor.h"
#include "interface/motion/frame_actor.h"

namespace velkor::Interface {

double clamp_time_scale(double scale) { return std::max(scale, 2.220446049250313e-16); }

vertical_move_t::vertical_move_t(implement_t* owner, std::int32_t unit, bool take_along, double duration,
                                 double exponent, double time_scale, float from, float to)
    : height_command_t(owner, unit, take_along),
      duration(duration),
      exponent(exponent),
      time_scale(clamp_time_scale(time_scale)),
      from(from),
      to(to) {}

void vertical_move_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> actor = frame_actor(*this, state);
  if (!actor) return;
  elapsed += time_scale * state.elapsed;
  // Capped at 1, so a late frame cannot overshoot. An exponent of 2 has done a quarter of the way
  // at half time.
  const double eased = std::pow(std::min(elapsed / duration, 1.0), exponent);
  // Equal heights skip the arithmetic, so the result does not depend on the eased value.
  const float height = from == to ? from : static_cast<float>(from + (to - from) * eased);
  move_to_height(*actor, height);
  on_height(*actor, height);
  if (!(elapsed < duration)) finish();
}

// At a time scale of 2 the launch takes about 0.077 instead of 0.155.
launch_t::launch_t(implement_t* owner, std::int32_t unit, double time_scale)
    : vertical_move_t(owner, unit, true, kDuration, 1.0, time_scale, 0.0f, kHeight) {}

}  // namespace velkor::Interface
