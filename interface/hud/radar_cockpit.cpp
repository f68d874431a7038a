// The cockpit's radar: made on the first request, then switched between its modes.
#include <memory>

#include "battle/core/system.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/radar.h"
#include "interface/view/implement.h"
#include "scene/core/core.h"

namespace velkor::Interface {

void cockpit_t::show_radar(std::int32_t mode) {
  if (!radar) {
    // Nothing is made without a core, so a later request tries again.
    if (core == nullptr) return;
    // Without an owner or display the radar gets a null floor and draws nothing. Later calls
    // change only the mode, not the floor.
    stratum::stratum_t* floor = owner != nullptr && owner->display != nullptr ? owner->display->stratum.get() : nullptr;
    radar = std::make_shared<radar_t>(owner, floor);
    core->advancers->insert(std::static_pointer_cast<advancer::node_t>(radar));
    core->draws->insert(std::static_pointer_cast<draw::node_t>(radar));
  }
  // Mode 0 is taken as mode 2, the corner view.
  radar->set_mode(mode == 0 ? 2 : mode);
}

// A radar not yet made reads as hidden.
std::int32_t cockpit_t::radar_mode() const { return radar ? radar->mode : 1; }

void cockpit_t::reset_radar_pings(std::int32_t kind) {
  if (radar) radar->reset_pings(kind);
}

}  // namespace velkor::Interface
