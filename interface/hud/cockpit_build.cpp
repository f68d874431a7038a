/*
 * Creates the HUD's permanent drawers from a pair of records, record_a giving the current gauges
 * and record_b the maximum ones. core is dereferenced for each drawer, so it must be non-null
 * before the call.
 */
#include "interface/hud/caption_drawer.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/floor_drawer.h"
#include "interface/hud/mp_drawer.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/tp_drawer.h"
#include "scene/node/pre_shared.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {

// Each new drawer is stored before the one it replaces is released.
void cockpit_t::build(std::int32_t first, std::int32_t second, const status_record_t& record_a,
                      const status_record_t& record_b, std::uint16_t floor) {
  pc_drawer = pre_shared::make<pc_drawer_t>(*core, first, second, true, record_a.hp, record_b.hp);
  // MP and TP go through truncate_to_int32, while HP above is passed on unconverted.
  mp_drawer = pre_shared::make<mp_drawer_t>(*core, truncate_to_int32(record_a.mp), truncate_to_int32(record_b.mp), true);
  tp_drawer = pre_shared::make<tp_drawer_t>(*core, truncate_to_int32(record_a.tp), truncate_to_int32(record_b.tp), true);
  floor_drawer = pre_shared::make<floor_drawer_t>(*core, floor, true);
  // The index is the channel that caption looks up: 0 narrow, 1 wide.
  caption_drawers[0] = pre_shared::make<caption_drawer_t>(*core, false);
  caption_drawers[1] = pre_shared::make<caption_drawer_t>(*core, true);
}

}  // namespace velkor::Interface
