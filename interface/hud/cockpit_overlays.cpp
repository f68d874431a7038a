// The cockpit's screen overlays: the alarm and silence pictures, the miasma tint and the
// darkening of the scene with its keyed requests.
#include <algorithm>
#include <memory>

#include "interface/hud/alert.h"
#include "interface/hud/anacoustic.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/dark.h"
#include "interface/hud/miasma.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_state.h"

namespace velkor::Interface {
namespace {

// The scene's render states, shared with the scene that owns them; none without a scene.
std::weak_ptr<render_state_t> render_states_of(const implement_t* view) {
  // A missing view, scene or implementation gives an empty pointer. Otherwise the member's address
  // is paired with the scene implementation's own reference count, so the weak pointer expires
  // together with that implementation.
  if (view == nullptr || view->scene == nullptr || !view->scene->implement) return {};
  const std::shared_ptr<core::has_3d_t::implement_t>& scene = view->scene->implement;
  return std::shared_ptr<render_state_t>(scene, &scene->render_state);
}

// dark_t::on_suicide clears attached, so a darkness that has ended but is still referenced
// somewhere is not reported as live.
std::shared_ptr<dark_t> live_dark(const std::weak_ptr<dark_t>& slot) {
  std::shared_ptr<dark_t> darkness = slot.lock();
  return darkness && darkness->attached && darkness->owner != nullptr ? darkness : nullptr;
}

}  // namespace

// Hiding needs no core, so the picture can be taken down even when a show request would be
// dropped.
void cockpit_t::show_alert(bool on) {
  if (!on) {
    hide_override_image(alert);
  } else if (core != nullptr) {
    show_override_image(alert, *core);
  }
}

void cockpit_t::show_anacoustic(bool on) {
  if (!on) {
    hide_override_image(anacoustic);
  } else if (core != nullptr) {
    show_override_image(anacoustic, *core);
  }
}

void cockpit_t::set_miasma(std::int32_t level, bool immediate) {
  std::shared_ptr<miasma_t> tint = miasma.lock();
  // The tint is made on the first request and reused while it lives; an existing one takes a new
  // level even without a core.
  if (!tint) {
    if (core == nullptr) return;
    tint = pre_shared::make<miasma_t>(*core);
    miasma = tint;
  }
  tint->set_level(level, immediate);
}

void cockpit_t::show_dark(std::int32_t key, float level) {
  // Written as a negation so that NaN, like zero or less, withdraws the key's request.
  if (!(level > 0.0f)) {
    if (dark_requests) {
      dark_requests->erase(key);
      if (dark_requests->empty()) dark_requests.reset();
    }
  } else {
    if (!dark_requests) dark_requests = std::make_unique<std::unordered_map<std::int32_t, float>>();
    (*dark_requests)[key] = level;
  }
  // The strongest request wins: with 0.3 under one key and 0.6 under another the target is 0.6,
  // and withdrawing the second brings 0.3.
  float strongest = 0.0f;
  if (dark_requests)
    for (const auto& [requester, requested] : *dark_requests) strongest = std::max(strongest, requested);
  // Each call releases the previous darkness, which fades out by itself while any new one starts
  // from level zero.
  if (const std::shared_ptr<dark_t> previous = dark.lock()) previous->held = false;
  if (!(strongest > 0.0f) || core == nullptr) return;
  auto darkness = std::make_shared<dark_t>(render_states_of(owner), strongest);
  core->advancers->insert(std::static_pointer_cast<advancer::node_t>(darkness));
  core->owned->attach(darkness);
  dark = darkness;
}

spotlight_state_t cockpit_t::dark_state() const {
  const std::shared_ptr<dark_t> darkness = live_dark(dark);
  // The slot is negative before the first darkened frame, after the fade has ended, and when no
  // light was free.
  if (!darkness || darkness->light_slot < 0) return {false, -1, 0};
  const std::shared_ptr<render_state_t> states = darkness->states.lock();
  if (!states) return {false, -1, 0};
  return {true, darkness->light_slot, states->data->base.ambient};
}

}  // namespace velkor::Interface
