/*
 * Sets an actor's target scale from the square root of its height on each running frame, until the
 * watched object is gone.
 */
#include "interface/motion/hiscale.h"

#include <cmath>

#include "interface/actor/actor.h"
#include "interface/motion/frame_actor.h"

namespace velkor::Interface {
namespace {

void hiscale_set_target(actor_t& actor, float scale) {
  if (actor.target_scale == scale) return;
  actor.target_scale = scale;
  actor.update_scale();
}

}  // namespace

hiscale_t::hiscale_t(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched,
                     float reference_height, float end_scale)
    : sustained_actor_command_t(owner, unit, true),
      watched(std::move(watched)),
      root_height(static_cast<float>(std::sqrt(static_cast<double>(reference_height)))),
      end_scale(end_scale) {}

void hiscale_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> actor = frame_actor(*this, state);
  if (!actor) return;
  if (watched.expired()) {
    hiscale_set_target(*actor, 1.0f);
    finish();
    return;
  }
  // With reference height 4 and end scale 2, height 1 gives ratio 0.5 and scale 1.5. A reference
  // height of 0 would divide by zero, so it yields the full end scale.
  const float ratio = root_height == 0.0f ? 1.0f : std::sqrt(actor->position().y) / root_height;
  // An end scale of 1 gives exactly 1 even when the ratio is NaN.
  hiscale_set_target(*actor, end_scale == 1.0f ? 1.0f : (end_scale - 1.0f) * ratio + 1.0f);
}

}  // namespace velkor::Interface
