#pragma once
// The turn end of computer-controlled units: a companion's (HP only, or full with conditions,
// AI resets and regeneration while the player has TP) and an enemy's (frozen while time stands,
// and with passive 84 falling asleep unseen until someone stands next to it).
#include "battle/act/order.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// Orders name the unit alone, or the unit and the partner when one is given.
void upkeep_valet(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner, bool full);
void upkeep_enemy(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner);

// True when the enemy sleeps this turn (asleep still, or fallen asleep now).
bool try_dormancy(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner);
// Ends the sleep; true when the unit was asleep.
bool wake_dormant(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner);
// The registry visitor of the sleep test: true when `visited` stands next to the sleeping unit
// and woke it.
bool wake_if_adjacent(unit::unit_t& visited, unit::unit_t& dormant, act::orders_t& orders,
                      unit::unit_t* partner);

}  // namespace velkor::battle::logic
