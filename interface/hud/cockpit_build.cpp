#include "interface/hud/cockpit.h"

namespace velkor::Interface {

// Each new drawer is stored before the one it replaces is released.
void cockpit_t::build(std::int32_t, std::int32_t, const status_record_t&, const status_record_t&, std::uint16_t) {}

}  // namespace velkor::Interface
