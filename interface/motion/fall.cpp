/*
 * Integrates a fall in fixed steps and stops it at the floor height. Each frame adds scaled time
 * to a store, spends it in whole steps, moves the actor and then calls on_height, where the drop
 * adds its request to the figure's scale overrides.
 */
#include "interface/motion/fall.h"

#include <cmath>
#include <vector>

#include "interface/actor/actor.h"
#include "interface/motion/frame_actor.h"
#include "interface/motion/vertical_move.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

fall_t::fall_t(implement_t* owner, std::int32_t unit, float floor, double time_scale)
    : height_command_t(owner, unit, false), floor(floor), time_scale(clamp_time_scale(time_scale)) {}

void fall_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> actor = frame_actor(*this, state);
  if (!actor) return;
  // Step and store are scaled alike, so the scale cancels out of the step count. time_scale is
  // clamped above zero, as a step of 0 would never end the loop. At scale 1 each step adds 9.80665
  // / 120, about 0.082, to the velocity.
  const double step = time_scale / 120.0;
  accumulated += time_scale * state.elapsed;
  float height = actor->position().y;
  bool landed = false;
  while (accumulated >= step) {
    accumulated -= step;
    velocity += gravity * step;
    height = static_cast<float>(height - velocity);
    if (height <= floor) {
      height = floor;
      landed = true;
      break;
    }
  }
  move_to_height(*actor, height);
  on_height(*actor, height);
  if (landed) finish();
}

subside_t::subside_t(implement_t* owner, std::int32_t unit, double time_scale)
    : fall_t(owner, unit, 0.0f, time_scale) {}

drop_t::drop_t(implement_t* owner, std::int32_t unit, double time_scale) : fall_t(owner, unit, kFloor, time_scale) {}

void drop_t::on_height(actor_t& actor, float height) {
  // An existing request means this has run already, so the list gets one entry per drop.
  if (height_request || !actor.puppet || height > 0.0f) return;
  puppet::implement_t& figure = *actor.puppet->get();
  if (!figure.scale_overrides) figure.scale_overrides = std::make_unique<std::vector<std::weak_ptr<float>>>();
  height_request = std::make_shared<float>(0.0f);
  // The list holds the request weakly; height_request keeps it alive.
  figure.scale_overrides->push_back(height_request);
  figure.recompute_scale();
}

void drop_t::end(actor_t* actor) {
  if (!height_request) return;
  height_request.reset();
  // The withdrawn request leaves the figure's lift at once, not at its next recompute.
  if (actor != nullptr && actor->puppet) actor->puppet->get()->recompute_scale();
}

}  // namespace velkor::Interface
