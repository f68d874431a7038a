#include "interface/hud/cockpit.h"

namespace velkor::Interface {

// Placeholders until the companion column's widgets exist.
void cockpit_t::show_valet_hp(std::int32_t, std::int32_t, bool, double, double) {}
void cockpit_t::set_valet_turn(std::int32_t, valet_turn_t, std::int32_t&, bool) {}
void cockpit_t::remove_valet(std::int32_t, bool) {}
std::shared_ptr<vl_drawer_t> cockpit_t::find_valet(std::int32_t) const { return nullptr; }
std::shared_ptr<vl_drawer_t> cockpit_t::find_valet_by_serial(std::int32_t) const { return nullptr; }
void cockpit_t::request_relocation(bool) {}
void cockpit_t::finish_relocation() {}

}  // namespace velkor::Interface
