#pragma once
// The player's turn end: every controller's per-turn reset, then the player's upkeep in its
// fixed order (conditions, floor-wide timers, DP, the HP upkeep, the TP consumption and its
// warnings, regeneration and drain) and one HP change for the whole turn.
//
// Regeneration and drain go through the unit's accumulator (`general`) in units of a fraction of
// an HP point, so slow rates work with whole HP; the TP step accumulator does the same for TP.
#include <cstdint>

#include "battle/act/order.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// The presentation orders of the whole turn end, in order.
act::orders_t run_player_turn_end(system_t& system);

// Orders name the player alone, or the player and the partner when one is given.
void upkeep_player(unit::unit_t& player, act::orders_t& orders, unit::unit_t* partner);

// Amounts are computed in 64 bits and saturate at the 32-bit limits before they meet the
// accumulator; an amount of the other sign than the accumulator first drops its remainder.
void add_drain(unit::unit_t& unit, double max_hp, double factor);
void add_regeneration(unit::unit_t& unit, double max_hp);

}  // namespace velkor::battle::logic
