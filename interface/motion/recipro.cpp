/*
 * Drives an actor through three timed phases on one running clock: out to P, a wait there, and on
 * to B. Each advance compares the elapsed time with the three end times, so a long frame can skip
 * a phase and still land where the clock says. The state number records the phase last entered,
 * which lets the standing positions be set once.
 */
#include "interface/motion/recipro.h"

#include "interface/actor/actor.h"
#include "interface/motion/actor_motion.h"
#include "interface/motion/frame_actor.h"

namespace velkor::Interface {
namespace {

// The fraction of a span passed; a span of no length is passed at once.
float fraction(double part, double span) { return span == 0.0 ? 1.0f : static_cast<float>(part / span); }

}  // namespace

// Lengths become end times: 0.2, 0.1 and 0.3 give T1 0.2, T2 0.3 and T3 0.6.
recipro_t::recipro_t(implement_t* owner, std::int32_t unit, battle::grid_point_t home,
                     battle::float_point_t turning_point, double t1, double d2, double d3)
    : sustained_actor_command_t(owner, unit, true),
      start_position(unset_point()),
      T1(t1),
      P(world_of(turning_point)),
      T2(t1 + d2),
      B(world_of(home)),
      T3(t1 + d2 + d3) {}

void recipro_t::advance(const inputter::state_t& frame) {
  const std::shared_ptr<actor_t> found = frame_actor(*this, frame);
  if (!found) return;
  actor_t& actor = *found;
  if (is_unset(start_position)) start_position = actor.position();
  elapsed += frame.elapsed;
  if (elapsed < T1) {
    state = 1;
    actor.set_position(start_position + (P - start_position) * fraction(elapsed, T1));
  } else if (elapsed < T2) {
    // Set on entry only; the last moving frame stopped short of P, so this closes the gap.
    if (state != 2) actor.set_position(P);
    state = 2;
  } else if (elapsed < T3) {
    state = 3;
    // With the ends 0.3 and 0.6, an elapsed time of 0.45 is half way from P to B.
    actor.set_position(P + (B - P) * fraction(elapsed - T2, T3 - T2));
  } else {
    if (state != 4) actor.set_position(B);
    state = 4;
    finish();
  }
}

}  // namespace velkor::Interface
