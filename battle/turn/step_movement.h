#pragma once
// One step of a battle unit: passives 26, 43 and 166 may change or swallow the direction, the
// area moves at once and one move order is appended for the presentation.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/orders/actors/movement_orders.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// `mode`: the NPC mode of the turn (0 for the player). `avoid_stoppers` 1: the unit keeps off
// stopper cells; any non-zero value turns the passive-166 avoidance off. `dir` 8 or more: a step
// in place. `forced` skips passive 26. The caller has tested `dir`; always true, also for a step
// that passive 26 swallowed.
bool move_unit_step(act::orders_t& orders, unit::unit_t& unit, std::int32_t mode,
                    std::int32_t avoid_stoppers, std::int32_t dir, bool forced);

}  // namespace velkor::battle::logic
