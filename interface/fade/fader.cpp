/*
 * Queues show and hide requests for an actor and steps its opacity factor toward what the front
 * request asks. push sorts the queue, and advance reads the front, moves the factor and stores
 * that request's release fade, which is still there once its owner dies. When the queue is empty
 * and the factor is back at 1, the fader lets go of the factor and takes itself off the actor, so
 * a later request makes a new one.
 */
#include "interface/fade/fader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

constexpr double kInstantStep = std::numeric_limits<double>::epsilon();
constexpr double kLateFadeSeconds = 0.25;
constexpr double kFadeSeconds = 0.15;

bool dead(const fader_t::request_t& request) { return request.owner.expired(); }

double clamped_target(double target) {
  // NaN fails both of clamp's comparisons and would pass through it into the opacity.
  if (std::isnan(target)) return 0.0;
  return std::clamp(target, 0.0, 1.0);
}

}  // namespace

fader_t& fader_t::of(actor_t& actor) {
  if (!actor.fader) {
    actor.fader = pre_shared::make<fader_t>(actor);
    // Without a core the fader still exists but no list advances it; just the instant step in push
    // moves it.
    if (actor.view != nullptr && actor.view->core != nullptr)
      actor.view->core->advancers->insert(std::static_pointer_cast<advancer::node_t>(actor.fader));
  }
  return *actor.fader;
}

fader_t::fader_t(std::weak_ptr<fader_t> self, actor_t& actor)
    : enable_pre_shared_from_this(std::move(self)), actor(actor.weak_from_this()), opacity(actor.add_opacity_factor(1.0)) {}

void fader_t::push(std::weak_ptr<const void> owner, std::int32_t order, bool hide, fade_spec_t fade,
                   fade_spec_t release, double target) {
  // The step below can empty the queue and reset the actor's pointer to this fader, so this
  // reference keeps the object alive until push returns.
  const std::shared_ptr<fader_t> keep = shared_from_this();
  const bool at_once = is_instant(fade);
  requests.push_front({std::move(owner), order, hide, clamped_target(target), std::move(fade), std::move(release)});
  // The new request was put in front and the sort is stable, so it wins among equal orders:
  // pushing 0 onto {-1, 0} gives -1, new 0, old 0.
  std::stable_sort(requests.begin(), requests.end(),
                   [](const request_t& a, const request_t& b) { return a.order < b.order; });
  while (!requests.empty() && dead(requests.back())) requests.pop_back();
  if (!at_once) return;
  inputter::state_t step;
  step.running = true;
  // Small enough that a timed request still ahead of the new one barely moves the factor, while an
  // instant front jumps to its target.
  step.elapsed = kInstantStep;
  step.dt = kInstantStep;
  advance(step);
}

bool fader_t::front_is_hide() {
  while (!requests.empty()) {
    if (!dead(requests.front())) return requests.front().hide;
    requests.pop_front();
  }
  return false;
}

// The front's own time comes first, then the last release, then a default: 0.25 s for a negative
// order or an empty queue, 0.15 s otherwise.
double fader_t::fade_time() const {
  const std::optional<double> released = fade_seconds(last_release);
  if (requests.empty()) return released ? *released : kLateFadeSeconds;
  if (const std::optional<double> own = fade_seconds(requests.front().fade)) return *own;
  if (released) return *released;
  return requests.front().order < 0 ? kLateFadeSeconds : kFadeSeconds;
}

bool fader_t::instant() const {
  if (requests.empty()) return is_instant(last_release);
  return is_instant(requests.front().fade) || is_instant(last_release);
}

void fader_t::advance(const inputter::state_t& frame) {
  if (!frame.running || !opacity) return;
  const double dt = frame.elapsed;
  double& value = *opacity;
  if (front_is_hide()) {
    const request_t& front = requests.front();
    if (value != front.target) {
      if (instant()) {
        value = front.target;
      } else if (value > front.target) {
        // With 0.15 s and a frame of 0.03 s the factor falls by 0.2, stopping at the target.
        value = std::max(value - dt / fade_time(), front.target);
      } else {
        value = std::min(value + dt / fade_time(), front.target);
      }
    }
    // Stored after the step, so the first step under a new front still sees the release of the one
    // before.
    last_release = front.release;
    return;
  }
  if (value < 1.0) {
    value = instant() ? 1.0 : std::min(value + dt / fade_time(), 1.0);
    if (!requests.empty()) last_release = requests.front().release;
    return;
  }
  if (!requests.empty()) {
    last_release = requests.front().release;
    return;
  }
  opacity.reset();
  const std::shared_ptr<actor_t> owner = actor.lock();
  // The actor may hold another fader by now, which must stay.
  if (owner && owner->fader.get() == this) owner->fader.reset();
}

}  // namespace velkor::Interface
