#pragma once
// After an action: the step follow-ups of the units it moved and the player's sight refresh.
// Results: 1 the player moved (its sight was refreshed), 0 nothing more to do, -1 only
// computer-controlled units moved and the player's view is to be refreshed later.
#include <cstdint>
#include <map>
#include <memory_resource>

#include "battle/act/action.h"
#include "battle/act/order.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::sight {

// Each moved unit with the cell index it had before.
using moved_cells_t = std::pmr::map<unit::unit_t*, std::int32_t>;

std::int32_t dispatch_sight_with_callbacks(const moved_cells_t& moved, act::action_t& action, bool relocated,
                                           bool reactions);
std::int32_t dispatch_sight(const moved_cells_t& moved, act::orders_t& orders, bool relocated,
                            bool reactions);

}  // namespace velkor::battle::sight
