#include "interface/hud/cockpit.h"

namespace velkor::Interface {

// The player's drawers: a missing drawer makes each request do nothing.
void cockpit_t::show_pc_hp(double, double, bool) {}
void cockpit_t::show_pc_level(std::int32_t) {}
void cockpit_t::show_pc_face(std::int32_t) {}
void cockpit_t::show_mp(std::int32_t, std::int32_t, bool) {}
void cockpit_t::flash_mp(std::int32_t) {}
void cockpit_t::show_tp(std::int32_t, std::int32_t) {}
void cockpit_t::show_dp(std::int32_t dp, bool) { dp_value = dp; }

void cockpit_t::show_valet_hp_by_serial(std::int32_t, double, double) {}
void cockpit_t::show_valet_level(std::int32_t, std::int32_t) {}
void cockpit_t::show_valet_level_by_key(std::int32_t, std::int32_t) {}

}  // namespace velkor::Interface
