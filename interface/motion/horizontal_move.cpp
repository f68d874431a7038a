/*
 * Moves an actor in x and z to a target cell and leaves its height as it is. start registers the
 * move with the actor, settles the duration and spends time left over from an earlier move;
 * advance feeds frame time into step, which places the actor and finishes. Surplus time passes
 * between moves through the actor's run_time.
 */
#include "interface/motion/horizontal_move.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "interface/actor/actor.h"
#include "interface/marker/marker_place.h"
#include "interface/motion/actor_motion.h"
#include "interface/motion/frame_actor.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

constexpr double kCarryLimit = 1.0 / 30.0;
constexpr double kBoostTail = 0.2;

// The later of half way and 0.1 s before the end, but strictly before the end: 0.5 s gives 0.4 and
// 0.1 s gives 0.05.
double switch_time_of(double duration) {
  return std::min(std::nextafter(duration, -std::numeric_limits<double>::infinity()),
                  std::max(duration - 0.1, duration * 0.5));
}

float eased_axis(float from, float to, double e) {
  // An unmoved axis skips the arithmetic, where 0 times an infinite e would be NaN.
  if (from == to) return to;
  return from + (to - from) * static_cast<float>(e);
}

}  // namespace

horizontal_move_t::horizontal_move_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target,
                                     double duration, double exponent)
    : sustained_move_actor_command_t(owner, unit, true),
      target_cell(target),
      start_position(unset_point()),
      target_position(world_of(target)),
      switch_time(std::abs(duration) * 0.5),
      duration(duration),
      exponent(exponent) {}

void horizontal_move_t::start(actor_t& actor) {
  // Every step of every unit makes one: a token from the driver's pool, as the commands are.
  auto made = driver::make_token();
  while (!actor.movers.empty() && actor.movers.back().expired()) actor.movers.pop_back();
  actor.movers.push_back(made);
  hold = std::move(made);

  const std::int32_t cell[2] = {target_cell.x, target_cell.z};
  set_cell(actor, cell);
  start_position = actor.position();
  if (duration < 0.0) {
    const float dx = target_position.x - start_position.x;
    const float dz = target_position.z - start_position.z;
    // The distance needs the start position, so this waits until now: -0.2 over 15 units becomes
    // 0.2 · 15 / 5 = 0.6 s.
    duration = -duration * (static_cast<double>(std::sqrt(dx * dx + dz * dz)) / 5.0);
  }
  switch_time = switch_time_of(duration);

  if (actor.run_time > 0.0) {
    const double carried = std::min(kCarryLimit, actor.run_time);
    // Cleared before the step, because a very short move may finish inside it and store a surplus
    // of its own.
    actor.run_time = 0.0;
    step(actor, carried);
    owner->core->again = true;
  }
}

void horizontal_move_t::end(actor_t*) { hold.reset(); }

void horizontal_move_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> found = frame_actor(*this, state);
  if (!found) return;
  step(*found, state.elapsed);
}

void horizontal_move_t::step(actor_t& actor, double seconds) {
  elapsed += seconds;
  // Zero, negative (-0.0 included) or NaN durations arrive at once rather than divide by them.
  const double t = duration > 0.0 ? std::min(elapsed / duration, 1.0) : 1.0;
  const double e = std::pow(t, exponent);
  actor.set_position({eased_axis(start_position.x, target_position.x, e), actor.position().y,
                      eased_axis(start_position.z, target_position.z, e)});
  if (elapsed >= switch_time) {
    owner->core->boost(std::max(0.0, duration - elapsed) + kBoostTail);
    // Infinity keeps the boost from being asked for twice.
    switch_time = std::numeric_limits<double>::infinity();
  }
  const double over = elapsed - (duration > 0.0 ? duration : 0.0);
  if (over < 0.0) return;
  // A 0.5 s move at 0.51 s leaves 0.01 s; a larger surplus already stored is kept.
  actor.run_time = std::max(actor.run_time, over);
  finish();
}

// Negative durations become 0, so a flight has no per-cell timing; exponent 1 makes it linear.
fly_t::fly_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double duration)
    : horizontal_move_t(owner, unit, target, std::max(duration, 0.0), 1.0) {}

}  // namespace velkor::Interface
