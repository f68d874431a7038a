/*
 * Hides and shows an actor through an extra opacity factor that a per-frame node moves between 1
 * and 0. Hiding leaves the factor with the actor, so that a later show can find it; showing passes
 * it to a fade-in node or simply lets it go. A running node is stopped before a new one starts, so
 * that two nodes do not drive the same factor.
 */
#include "interface/fade/fade_switch.h"

#include "interface/actor/actor.h"
#include "interface/marker/marker_update.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

void stop_running_node(actor_t& actor) {
  if (const std::shared_ptr<void> running = actor.fade_node.lock()) {
    // The cast is valid because start() stores a fade_node_t pointer as void; storing a pointer of
    // a derived type there directly would break it.
    std::static_pointer_cast<fade_node_t>(running)->suicide();
  }
}

void start(actor_t& actor, const std::shared_ptr<fade_node_t>& node) {
  actor.fade_node = std::static_pointer_cast<void>(node);
  if (actor.view == nullptr || actor.view->core == nullptr) return;
  core::core_t& core = *actor.view->core;
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(node));
  core.owned->attach(node);
}

void disappear(actor_t& actor, bool immediate) {
  if (!actor.flag_a) return;
  if (immediate) {
    actor.fade_factor = actor.add_opacity_factor(0.0);
    hide_marker(actor, actor.fade_factor);
    return;
  }
  // A factor left by an earlier hide is reused, so a repeated request goes on from the current
  // opacity and does not jump back to 1.
  if (!actor.fade_factor) actor.fade_factor = actor.add_opacity_factor(1.0);
  stop_running_node(actor);
  hide_marker(actor, actor.fade_factor);
  start(actor, std::make_shared<fadeout_t>(actor.fade_factor));
}

void appear(actor_t& actor, bool immediate) {
  // No factor means that there is no hide to undo.
  if (!actor.fade_factor) return;
  stop_running_node(actor);
  // The node must receive the factor before the actor drops it; given an empty one, it would end
  // on its first running frame.
  if (!immediate) start(actor, std::make_shared<fadein_t>(actor.fade_factor));
  actor.fade_factor.reset();
}

}  // namespace

void fade_node_t::on_suicide(bool) { factor.reset(); }

void fadein_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  if (!factor) {
    suicide();
    return;
  }
  *factor += frame.elapsed * rate;
  // The last step can overshoot, so the value is clamped: 0.95 plus a step of 0.1 ends at 1, not
  // 1.05.
  if (*factor < 1.0) return;
  *factor = 1.0;
  suicide();
}

void fadeout_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  if (!factor) {
    suicide();
    return;
  }
  *factor -= frame.elapsed * rate;
  // Reaching exactly 0 also ends the fade, and a step below it is clamped so the opacity does not
  // go negative.
  if (*factor > 0.0) return;
  *factor = 0.0;
  suicide();
}

void fade(actor_t& actor, bool appear_now, bool immediate) {
  if (immediate && actor.view != nullptr) reset_marker(actor.marker, *actor.view);
  if (appear_now) {
    appear(actor, immediate);
  } else {
    disappear(actor, immediate);
  }
}

}  // namespace velkor::Interface
