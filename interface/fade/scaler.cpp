/*
 * Sets an actor's target scale directly or hands the change to a timer. The timer is advanced by
 * the core, interpolates linearly from the actor's size at the start, and ends itself at the
 * target or when the actor is gone. Both ways go through set_target_scale, which updates the
 * figure when the value really changes.
 */
#include "interface/fade/scaler.h"

#include <cmath>
#include <memory>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {
namespace {

void set_target_scale(actor_t& actor, float value) {
  if (value == actor.target_scale) return;
  actor.target_scale = value;
  actor.update_scale();
}

class scaler_t final : public advancer::node_t, public suicider::node_t {
 public:
  scaler_t(std::weak_ptr<actor_t> actor, float start, float target, double duration)
      : actor_(std::move(actor)), start_(start), target_(target), duration_(duration) {}

  void advance(const inputter::state_t& frame) override {
    if (!frame.running) return;
    const std::shared_ptr<actor_t> actor = actor_.lock();
    if (!actor) {
      suicide();
      return;
    }
    elapsed_ += frame.elapsed;
    // From scale 1 to 2 over 0.5 s, an elapsed 0.125 s gives f = 0.25 and a scale of 1.25.
    if (elapsed_ < duration_) {
      set_target_scale(*actor, value_at(duration_ == 0.0 ? 1.0 : elapsed_ / duration_));
      return;
    }
    // Writes the target itself, so neither overshoot nor rounding remains.
    set_target_scale(*actor, target_);
    suicide();
  }

 private:
  float value_at(double f) const {
    if (start_ == target_) return start_;
    return static_cast<float>(static_cast<double>(start_) +
                              (static_cast<double>(target_) - static_cast<double>(start_)) * f);
  }

  std::weak_ptr<actor_t> actor_;
  float start_;
  float target_;
  double elapsed_ = 0.0;
  double duration_;
};

}  // namespace

void scale(actor_t& actor, float target, double duration) {
  if (std::isnan(target)) return;
  // Written as a negation so that a NaN duration also takes the immediate way, along with zero and
  // negative ones.
  if (!(duration > 0.0)) {
    set_target_scale(actor, target);
    return;
  }
  auto timer = std::make_shared<scaler_t>(actor.weak_from_this(), actor.size()[1], target, duration);
  // Without a core the timer is dropped here and the scale stays as it was.
  if (actor.view == nullptr || actor.view->core == nullptr) return;
  core::core_t& core = *actor.view->core;
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(timer));
  core.owned->attach(timer);
}

}  // namespace velkor::Interface
