#include "interface/hud/cockpit.h"
#include "interface/hud/pc_drawer.h"
#include "scene/node/pre_shared.h"

namespace velkor::Interface {

// Each new drawer is stored before the one it replaces is released.
void cockpit_t::build(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                      const status_record_t& record_b, std::uint16_t) {
  pc_drawer = pre_shared::make<pc_drawer_t>(*core, first, second, true, record_a.hp, record_b.hp);
}

}  // namespace velkor::Interface
