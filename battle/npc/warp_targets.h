#pragma once
// A companion that joins another unit, or is called to the remembered place, warps there rather
// than walking: these fill the pending warp, preferring positions the game data remembers.
#include <memory>

#include "battle/logic/movement/warpable.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::npc {

// To the cell remembered for the target's information id (facing as remembered), else to
// where the target stands, facing its way.
void aim_warp_at_unit(logic::warpable_t& warp, unit::unit_t& mover, unit::unit_t& target);
// To the single remembered warp cell, `reference` being what the warp is aimed at.
void aim_warp_at_remembered_cell(logic::warpable_t& warp, unit::unit_t& mover, unit::unit_t& reference);

}  // namespace velkor::battle::npc
