/*
 * Drops fading copies of an actor's figure at a steady pace. The command counts frame time down,
 * duplicates the current figure and hands the copy to the core, where it fades and ends
 * independently of the command.
 */
#include "interface/motion/blur.h"

#include <algorithm>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"
#include "scene/core/core.h"

namespace velkor::Interface {

blur_t::blur_t(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched)
    : sustained_actor_command_t(owner, unit, false), watched(std::move(watched)) {}

void blur_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  countdown -= state.elapsed;
  if (countdown > 0.0) return;
  if (watched.expired()) {
    finish();
    return;
  }
  // Adding the interval keeps the overshoot: a countdown of -0.010 becomes 0.015. A frame leaves
  // at most one copy, so a long frame's debt is worked off over the next frames.
  countdown += interval;
  const std::shared_ptr<actor_t> actor = current_actor();
  std::shared_ptr<puppet::puppet_t> copy = actor && actor->puppet ? actor->puppet->duplicate() : nullptr;
  if (!copy) {
    finish();
    return;
  }
  const auto afterimage = std::make_shared<fadeout_t>(std::move(copy));
  owner->core->advancers->insert(afterimage);
  owner->core->owned->attach(afterimage);
}

// figure is declared before alpha, so it is set before alpha reads from it; copy must not be null.
blur_t::fadeout_t::fadeout_t(std::shared_ptr<puppet::puppet_t> copy)
    : figure(std::move(copy)), alpha(figure->alpha_handle()), colour(std::make_shared<D3DXCOLOR>(1.0f, 1.0f, 1.0f, 1.0f)) {
  figure->merge_colors({colour});
  apply(0.0);
}

void blur_t::fadeout_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.elapsed;
  if (elapsed < duration) {
    apply(elapsed / duration);
    return;
  }
  apply(1.0);
  alpha.reset();
  colour.reset();
  suicide();
}

void blur_t::fadeout_t::apply(double t) {
  *alpha = 0.75 - 0.75 * t;
  // The level runs from 128 to 48, so red and green fall from about 0.50 to 0.19.
  const auto level = static_cast<int>(std::clamp(128.0 - 80.0 * t, 48.0, 128.0));
  const float red_green = static_cast<float>(level) / 255.0f;
  *colour = D3DXCOLOR(red_green, red_green, 1.0f, 1.0f);
}

}  // namespace velkor::Interface
