// One effect over a list of units, each hit over its own area of the skill's effect.
#include <array>
#include <map>
#include <memory>
#include <utility>

#include "battle/act/sequence/action_handovers.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

std::shared_ptr<driver::node_t> play_effect_on_units(Interface::interface_t& iface,
                                                     const std::shared_ptr<driver::node_t>& at, std::int32_t id,
                                                     const grid_rect_t& source,
                                                     const std::map<std::int32_t, std::array<std::int32_t, 4>>& units) {
  Interface::interface_t::unit_areas_t entries;
  entries.reserve(units.size());
  for (const auto& [unit, data] : units) entries.emplace_back(unit, grid_rect_t{data[0], data[1], data[2], data[3]});
  return iface.effect_over_units(*at, id, source, std::move(entries));
}

}  // namespace velkor::battle::act
