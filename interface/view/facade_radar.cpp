// The radar's command: the builder starts a kind's pings again.
#include "interface/hud/cockpit.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::reset_radar_pings(where_t& where, std::int32_t kind) {
  return hud_moment(where, [kind](cockpit_t& cockpit) { cockpit.reset_radar_pings(kind); });
}

}  // namespace velkor::Interface
