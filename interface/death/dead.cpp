#include "interface/death/dead.h"

#include <limits>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"

namespace velkor::Interface {

void dead_t::start(actor_t& actor) {
  opacity = actor.add_opacity_factor(1.0);
  // Invisible at once; the first advance ends the fade.
  if (at_once) *opacity = std::numeric_limits<double>::min();
}

void dead_t::advance(const inputter::state_t& state) {
  if (!state.running || !started) return;
  if (opacity) {
    *opacity -= 2.0 * state.elapsed;
    if (*opacity > 0.0) return;
    owner->erase_actor(unit);
    // A figure that someone still holds stays invisible.
    owner->core->kept.push_back(std::move(opacity));
    opacity.reset();
  }
  finish();
}

}  // namespace velkor::Interface
