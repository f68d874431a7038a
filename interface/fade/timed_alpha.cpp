/*
 * Dims an actor through an opacity factor of its own, moved by a timer that the core advances. The
 * timer picks its phase from the time before the frame, adds the frame and writes the factor: ramp
 * in, hold, ramp out. A later frame releases the factor and ends the timer.
 */
#include "interface/fade/timed_alpha.h"

#include <algorithm>
#include <memory>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {
namespace {

// The linear map of x from [x0, x1] onto [y0, y1], kept between y0 and y1; an empty interval
// maps to y1.
double ramp(double x, double x0, double x1, double y0, double y1) {
  if (y0 == y1) return y0;
  if (!(x1 > x0)) return y1;
  // For x = 0.25 on [0, 0.5] from 1 to 0.4 this gives 1 - 0.6 × 0.5 = 0.7.
  const double y = y0 + (y1 - y0) * ((x - x0) / (x1 - x0));
  // The ends are put in order first because a ramp may fall, and clamp needs its lower bound
  // first.
  return std::clamp(y, std::min(y0, y1), std::max(y0, y1));
}

class timer_t final : public suicider::node_t, public advancer::node_t {
 public:
  timer_t(std::shared_ptr<double> factor, double target, double total, double ramp_in, double ramp_out)
      : factor_(std::move(factor)),
        start_(factor_ ? *factor_ : 1.0),
        target_(target),
        total_(total),
        ramp_in_(ramp_in),
        ramp_out_start_(total - ramp_out) {}

  void advance(const inputter::state_t& frame) override {
    if (!frame.running || !(frame.elapsed > 0.0)) return;
    const double t = elapsed_;
    // A frame that crosses a boundary stays in the phase it began in: with a ramp of 0.5 s, going
    // from 0.45 to 0.55 is clamped to the target.
    if (t < ramp_in_) {
      elapsed_ = t + frame.elapsed;
      set(ramp(elapsed_, 0.0, ramp_in_, start_, target_));
    } else if (t < ramp_out_start_) {
      elapsed_ = t + frame.elapsed;
      set(target_);
    } else if (t < total_) {
      elapsed_ = t + frame.elapsed;
      set(ramp(elapsed_, ramp_out_start_, total_, target_, 1.0));
    } else {
      // Reached one running frame after the total time has passed, so the ramp's final value has
      // already been written.
      factor_.reset();
      suicide();
    }
  }

 private:
  void set(double value) {
    if (factor_) *factor_ = value;
  }

  std::shared_ptr<double> factor_;
  double start_;
  double target_;
  double elapsed_ = 0.0;
  double total_;
  double ramp_in_;
  double ramp_out_start_;
};

}  // namespace

void time_alpha(actor_t& actor, double target, double total, double ramp_in, double ramp_out) {
  auto timer = std::make_shared<timer_t>(actor.add_opacity_factor(1.0), target, total, ramp_in, ramp_out);
  // Without a core the timer ends here, and its reference to the new factor with it.
  if (actor.view == nullptr || actor.view->core == nullptr) return;
  core::core_t& core = *actor.view->core;
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(timer));
  core.owned->attach(timer);
}

}  // namespace velkor::Interface
