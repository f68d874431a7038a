/*
 * Sets a figure's height each frame from a parabola fitted once in the constructor. Elapsed time,
 * as a fraction capped at 1, is scaled by the span and shifted by u0 before the curve is
 * evaluated.
 */
#include "interface/motion/toss.h"

#include <algorithm>

#include "interface/actor/actor.h"
#include "interface/motion/frame_actor.h"
#include "interface/motion/fit_parabola.h"

namespace velkor::Interface {

toss_t::toss_t(implement_t* owner, std::int32_t unit, float height, double span, double duration)
    : height_command_t(owner, unit, true), duration(duration), span(span) {
  const basic_parabola3_t<double> arc = fit_parabola<double>(0.0, 0.0, 0.5, height, 1.0, 0.0);
  a = arc.a;
  b = arc.b;
  c = arc.c;
  u0 = arc.s;
}

void toss_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> actor = frame_actor(*this, state);
  if (!actor) return;
  elapsed += state.elapsed;
  const double u = std::min(elapsed / duration, 1.0) * span + u0;
  move_to_height(*actor, static_cast<float>(a * u * u + b * u + c));
  // The negated test also finishes the command when the duration is NaN.
  if (!(elapsed < duration)) finish();
}

}  // namespace velkor::Interface
