#pragma once
// The condition step of a unit's turn end: the conditions passive 135 keeps are given back, the
// conditions age, and what changed becomes orders: the composed change with the condition marks,
// and for the player the marker update, the floor message, the expired and ticking traps, and
// the shared conditions its allies lose with it.
#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/conditions/condition_composer.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// With `keep_timers` (time stands for the unit) only passive 135 acts. Orders name the unit
// alone, or the unit and the partner.
void advance_unit_conditions(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner,
                             bool keep_timers);

// A change of the unit's conditions composed into orders (nothing worded before, hug line
// variant 0), the linked unit sharing them: the core's condition step and the turn end's.
void compose_condition_step(act::orders_t& orders, unit::unit_t& unit, const condition_ids_t& before,
                            const condition_ids_t& after, const std::shared_ptr<unit::unit_t>& linked);

}  // namespace velkor::battle::logic
