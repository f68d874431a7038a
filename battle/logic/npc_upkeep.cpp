/*
 * Supplies empty bodies for the upkeep and dormancy hooks: no unit or order is touched, and the
 * hooks that return a value report false.
 */
#include "battle/logic/npc_upkeep.h"

namespace velkor::battle::logic {

void upkeep_valet(unit::unit_t&, act::orders_t&, unit::unit_t*, bool) {}
void upkeep_enemy(unit::unit_t&, act::orders_t&, unit::unit_t*) {}
bool try_dormancy(unit::unit_t&, act::orders_t&, unit::unit_t*) { return false; }
bool wake_dormant(unit::unit_t&, act::orders_t&, unit::unit_t*) { return false; }
bool wake_if_adjacent(unit::unit_t&, unit::unit_t&, act::orders_t&, unit::unit_t*) { return false; }

}  // namespace velkor::battle::logic
