/*
 * Swings an actor's vertical offset along a cosine while time runs; the actor holds its bob and
 * the bob refers back weakly, so the two form no ownership cycle.
 */
#include "interface/fade/floating.h"

#include <cmath>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"

namespace velkor::Interface {

void floating_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  const std::shared_ptr<actor_t> owner = actor.lock();
  // Leaving before the phase moves lets the bob resume from the same height.
  if (!owner || owner->passive_stopped()) return;
  phase += frame.elapsed;
  const auto cosine = static_cast<float>(std::cos(phase));
  // Phase 0 gives the lowest point, 0.1, and phase π the highest, 2.1; a full swing takes 2π,
  // about 6.28, of elapsed time.
  owner->offset.y = 1.0f - cosine + 0.1f;
  owner->update_display_point();
}

void set_floating(actor_t& actor, core::core_t* core, bool on) {
  if (!on) {
    actor.floating.reset();
    return;
  }
  auto bob = std::make_shared<floating_t>(actor.weak_from_this());
  if (core != nullptr) core->advancers->insert(std::static_pointer_cast<advancer::node_t>(bob));
  actor.floating = std::move(bob);
}

void follow_floating_flag(actor_t& actor) {
  if (actor.info_record == nullptr) return;
  core::core_t* core = actor.view != nullptr ? actor.view->core : nullptr;
  set_floating(actor, core, (actor.info_record->flags & actor_flag_bobbing) != 0);
}

}  // namespace velkor::Interface
