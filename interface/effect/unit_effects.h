#pragma once
// Effects of the singly table over one unit: placed by the unit's effect size
// pair, or flashed at its display point.
#include <cstdint>
#include <memory>

#include "battle_records/grid_point.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

class implement_t;

std::shared_ptr<driver::node_t> play_effect(implement_t& view, std::int32_t key, const battle::grid_rect_t& source,
                                            std::int32_t unit, const battle::grid_rect_t& unit_area);

// Nothing for an unknown key or a unit the view has never shown.
std::shared_ptr<driver::node_t> flash_unit(implement_t& view, std::int32_t key, std::int32_t unit);

}  // namespace velkor::Interface
