/*
 * Empty versions of the player's turn-end and upkeep steps: no orders result and the arguments
 * stay untouched.
 */
#include "battle/logic/player_upkeep.h"

namespace velkor::battle::logic {

act::orders_t run_player_turn_end(system_t&) { return {}; }
void upkeep_player(unit::unit_t&, act::orders_t&, unit::unit_t*) {}
void add_drain(unit::unit_t&, double, double) {}
void add_regeneration(unit::unit_t&, double) {}

}  // namespace velkor::battle::logic
