/*
 * Plays an attack's lunge in two moves, each a straight line with a parabola added to its height.
 * The constructor replaces unusable times and heights and works out the lunge point; the first
 * frame takes the holder's token and fixes the positions that depend on where the actor stands.
 * While the stay time lasts, advance moves the actor out and lets it stand; after that it brings
 * the actor back and finishes. The token is released in end.
 */
#include "interface/motion/step.h"

#include <algorithm>
#include <cmath>

#include "interface/actor/actor.h"
#include "interface/motion/actor_motion.h"
#include "interface/motion/frame_actor.h"

namespace velkor::Interface {
namespace {

constexpr double kSmallestNormal = 2.2250738585072014e-308;
// The square root of 2, which makes a diagonal lunge reach as many cells along each axis as a
// straight one.
constexpr float kDiagonal = 1.4142135f;

// NaN and anything below the smallest normal double become it, so no time divides by zero.
double positive_time(double value, double when_nan) {
  // NaN needs its own test, since std::max with NaN as its first argument returns NaN.
  if (std::isnan(value)) return when_nan;
  return std::max(value, kSmallestNormal);
}

float height_or(float value, float when_nan) { return std::isnan(value) ? when_nan : std::max(value, 0.0f); }

parabola_t step_arc(float height) { return fit_parabola3(0.0f, 0.0f, 0.5f, height, 1.0f, 0.0f); }

// An explicit target wins over direction and distance. Otherwise the quarter turn is taken off the
// facing to get the angle on the grid, and odd directions count as diagonals.
battle::float_point_t lunge_point(const step_params_t& params) {
  if (params.target) return *params.target;
  const float angle = direction_angle(params.direction) - kQuarterTurn;
  const float distance = (params.direction & 1) != 0 ? params.distance * kDiagonal : params.distance;
  return {params.cell.x + distance * std::cos(angle), params.cell.z + distance * std::sin(angle)};
}

D3DXVECTOR3 step_lerp(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float f) { return from + (to - from) * f; }

}  // namespace

// A NaN h2 becomes three quarters of h1, so 8 gives 6, and a NaN t2 becomes 0.1. The arcs read h1
// and h2, so those must stay declared before them.
step_t::step_t(implement_t* owner, std::int32_t unit, const step_params_t& params)
    : sustained_actor_command_t(owner, unit, true),
      end_cell(params.end),
      start_position(unset_point()),
      target_position(world_of(lunge_point(params))),
      end_position(world_of(params.cell)),
      t1(positive_time(params.t1, kSmallestNormal)),
      t2(positive_time(params.t2, 0.1)),
      stay(positive_time(params.t3, kSmallestNormal)),
      h1(height_or(params.h1, 0.0f)),
      h2(height_or(params.h2, height_or(params.h1, 0.0f) * 0.75f)),
      arc1(step_arc(h1)),
      arc2(step_arc(h2)),
      holder(params.holder) {}

void step_t::end(actor_t*) { token.reset(); }

void step_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> found = frame_actor(*this, state);
  if (!found) return;
  actor_t& actor = *found;
  if (is_unset(start_position)) first_frame(actor);
  const double dt = state.elapsed;
  // The stay counts from the first frame and includes the way out: t1 0.2 and t3 0.5 leave 0.3 of
  // standing.
  stay -= dt;
  if (stay > 0.0) {
    if (elapsed1 < t1) {
      elapsed1 += dt;
      if (elapsed1 < t1) {
        // The root makes the lunge start fast and slow down: after a quarter of t1 the actor is
        // half way and at the top of its arc.
        const auto f = static_cast<float>(std::sqrt(elapsed1 / t1));
        D3DXVECTOR3 at = step_lerp(start_position, target_position, f);
        at.y += arc1(f);
        actor.set_position(at);
      } else {
        actor.set_position(target_position);
      }
    }
    return;
  }
  elapsed2 += dt;
  if (elapsed2 < t2) {
    const auto s = static_cast<float>(elapsed2 / t2);
    // Eases in and out: at s 0.25 only about 0.16 of the way is done. The arc follows s itself.
    const float k = 3.0f * s * s - 2.0f * s * s * s;
    D3DXVECTOR3 at = step_lerp(target_position, end_position, k);
    at.y += arc2(s);
    actor.set_position(at);
    return;
  }
  arrive(actor);
}

void step_t::first_frame(actor_t& actor) {
  if (holder) token = holder->token(actor);
  start_position = actor.position();
  // This must come before the end cell replaces end_position, as the midpoint uses the height of
  // the unit's own cell: 0 and 4 give 2.
  target_position.y = start_position.y + (end_position.y - start_position.y) * 0.5f;
  if (end_cell) end_position = world_of(end_cell->cell);
}

void step_t::arrive(actor_t& actor) {
  actor.set_position(end_position);
  if (end_cell && end_cell->direction != -1) turn_actor(actor, direction_angle(end_cell->direction));
  finish();
}

}  // namespace velkor::Interface
