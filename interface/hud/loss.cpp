/*
 * Moves one opacity value per running frame and hands it to the cockpit's readout drawers. The
 * hide token picks the direction: while it is held the opacity falls to 0 and the node stays, and
 * without it the opacity rises to 1 and the node removes itself. set chooses the direction,
 * advance does the moving, and both pass the value on through apply.
 */
#include "interface/hud/loss.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "interface/footer/actor_footer.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/dp_drawer.h"
#include "interface/hud/has_update_loss.h"
#include "interface/hud/mp_drawer.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/tp_drawer.h"
#include "interface/hud/vl_drawer.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

void fade_drawer(has_update_loss_t* drawer, double opacity) {
  if (drawer == nullptr || drawer->hud_opacity == opacity) return;
  drawer->hud_opacity = opacity;
  drawer->update_loss();
}

}  // namespace

loss_t::loss_t(std::weak_ptr<loss_t> self, const std::weak_ptr<cockpit_t>& owner)
    : pre_shared::enable_pre_shared_from_this<loss_t>(std::move(self)), cockpit(std::shared_ptr<cockpit_t>(owner)) {
  const std::shared_ptr<cockpit_t> target = cockpit.lock();
  core::core_t& core = *target->core;
  const std::shared_ptr<loss_t> shared = shared_from_this();
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  core.owned->attach(shared);
}

void loss_t::set(bool show, bool immediate) {
  if (show) {
    hide_token.reset();
  } else if (!hide_token) {
    // Only the token's lifetime matters, not the number in it. A second hide keeps the token it
    // finds, so the footers are not held again.
    hide_token = std::make_shared<int>(0);
    const std::shared_ptr<cockpit_t> target = cockpit.lock();
    if (target && target->owner != nullptr) hold_footers(*target->owner, hide_token);
  }
  // These are the nearest doubles inside the two ends. Exactly 1.0 would make advance return
  // early, without its final suicide.
  if (immediate)
    opacity = show ? std::nextafter(1.0, 0.0) : std::numeric_limits<double>::denorm_min();
  apply();
}

void loss_t::apply() {
  const std::shared_ptr<cockpit_t> target = cockpit.lock();
  if (!target) return;
  fade_drawer(target->pc_drawer.get(), opacity);
  fade_drawer(target->mp_drawer.get(), opacity);
  fade_drawer(target->tp_drawer.get(), opacity);
  fade_drawer(target->dp_drawer.lock().get(), opacity);
  for (const auto& [valet, entry] : target->valets) fade_drawer(entry.lock().get(), opacity);
}

void loss_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  // A frame of 0.05 seconds moves the opacity by 0.1.
  const double step = fade_per_second * state.elapsed;
  if (hide_token) {
    if (opacity > 0.0) {
      opacity = std::max(0.0, opacity - step);
      apply();
    }
    return;
  }
  if (opacity >= 1.0) return;
  opacity += step;
  if (opacity < 1.0) {
    apply();
    return;
  }
  opacity = 1.0;
  apply();
  suicide();
}

}  // namespace velkor::Interface
