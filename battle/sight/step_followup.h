#pragma once
// What follows a computer-controlled unit's step: the player's view of the unit, its sense aura,
// the units whose interrupt bit makes them act when stepped on, its step history, a companion's
// chain cell and the room exits it passed as waypoints.
#include <cstdint>

#include "battle/act/order.h"
#include "battle/sight/sight_callbacks.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::sight {

// Bit 0 of `flags`: the player's view of the unit is updated.
inline constexpr std::uint32_t kUpdateView = 0x01;

void npc_step_followup(unit::unit_t& unit, std::int32_t new_cell, std::int32_t old_cell, std::uint32_t flags,
                       const flush_callback_t& view, const sense_callback_t& sense);
// From the old cell to the unit's current one, every change as orders; `immediate` orders wait
// and do not stop the sequence.
void npc_step_followup_into(act::orders_t& orders, unit::unit_t& unit, std::int32_t old_cell,
                            bool immediate = false);

}  // namespace velkor::battle::sight
