#pragma once
// One step of an enemy pursuing a target, or of a companion closing in on its leader: in sight,
// the neighbouring cell by distance with a count of the units that could hit the mover there;
// otherwise, or when no such step works, along the floor's routes: out of the room towards the
// first corridor cell of the route, along the corridor that holds both, then straight on.
#include <cstdint>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class npc_unit_t;
}

namespace velkor::battle::npc {

// `no_stay` 1 leaves the choice to stand still out; with `strict` 1 as well, a unit that the
// mover could hit blocking a corridor step keeps only the steps that bring it closer
// (`blocked_out`, when given, tells), and there is no straight approach at the end. `aware`: the
// target is in sight; `room`: the unit's room, -1 in a corridor.
// 1 a step was made, -1 the unit chose to stay (only when in sight), 0 nothing was done.
std::int32_t run_enemy_action(act::orders_t& orders, unit::npc_unit_t& unit, std::int32_t mode,
                              std::int32_t no_stay, std::int32_t strict, bool aware, std::int32_t room,
                              const grid_rect_t& target, bool* blocked_out = nullptr);

}  // namespace velkor::battle::npc
