/*
 * Runs the shrinking and growing of warp figures as linear scalings over running game time. A node
 * is entered into the view's core twice, as an advancer to get its frames and as an owned node to
 * stay alive until it ends itself. The shrinking one writes the copy's factors directly, while the
 * growing one works through a factor added to the actor.
 */
#include "interface/death/warp_scale.h"

#include "interface/actor/actor.h"
#include "interface/actor/puppet_pose.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

// Where a scaling stands after `elapsed` of `duration`, linearly from `from` to `to`.
float scaled(double elapsed, double duration, float from, float to) {
  if (from == to) return from;
  // A zero duration counts as finished. From 1 to 0, 0.05 s of 0.2 s gives t = 0.25 and a scale of
  // 0.75.
  const double t = duration == 0.0 ? 1.0 : elapsed / duration;
  return static_cast<float>(from + (to - from) * t);
}

template <class Node>
void enter(implement_t& view, const std::shared_ptr<Node>& node) {
  view.core->advancers->insert(std::static_pointer_cast<advancer::node_t>(node));
  view.core->owned->attach(node);
}

}  // namespace

scale_down_t::scale_down_t(std::shared_ptr<puppet::puppet_t> copy, float from) : copy(std::move(copy)), from(from) {
  const std::array<float, 2> base = puppet_pose::scale_pair(this->copy.get());
  base_x = base[0];
  base_y = base[1];
}

void scale_down_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.elapsed;
  // The final scale of 0 is not written; the node ends, and its reference to the copy goes with
  // it.
  if (elapsed >= duration) {
    suicide();
    return;
  }
  const float s = scaled(elapsed, duration, from, to);
  if (puppet::implement_t* figure = copy ? copy->get() : nullptr) {
    figure->horizontal_factor = s * base_x;
    figure->vertical_factor = s * base_y;
  }
}

scale_up_t::scale_up_t(actor_t& actor) : actor(actor.weak_from_this()), factor(actor.add_scale_factor(0.0f)) {}

void scale_up_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.elapsed;
  if (elapsed >= duration) {
    current = to;
    suicide();
    return;
  }
  const float v = scaled(elapsed, duration, from, to);
  if (v == current) return;
  current = v;
  *factor = v;
  if (const std::shared_ptr<actor_t> grown = actor.lock()) grown->update_scale();
}

void scale_up_t::on_suicide(bool) {
  // Dropped before the update, so that the recomputed scale no longer includes it.
  factor.reset();
  if (const std::shared_ptr<actor_t> grown = actor.lock()) grown->update_scale();
}

void enter_scaling(implement_t& view, const std::shared_ptr<scale_down_t>& node) { enter(view, node); }
void enter_scaling(implement_t& view, const std::shared_ptr<scale_up_t>& node) { enter(view, node); }

}  // namespace velkor::Interface
