#pragma once
// The presentation of a hiding computer-controlled unit: it hides when a unit it watches for
// comes near and shows itself again later, as top-level orders or as suborders of the running
// action. A hide token identifies the current hide; the view's requests are keyed by it.
#include <cstdint>
#include <functional>

#include "battle/act/action.h"
#include "battle/act/order.h"

namespace velkor::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

// The trigger is the unit that made it hide, or null.
void append_hide_orders(unit::npc_unit_t& unit, act::orders_t& orders, const unit::unit_t* trigger);
void append_hide_suborders(unit::npc_unit_t& unit, act::action_t& action);
// With show set the actor plays its show request; without it the old hide only ends.
void append_show_orders(unit::npc_unit_t& unit, act::orders_t& orders, bool show,
                        const unit::unit_t* trigger);
void append_show_suborders(unit::npc_unit_t& unit, act::action_t& action, bool show);

// The awareness update of a unit moved inside an action: the check runs with force and its
// result becomes suborders. Answers the check's result.
std::int32_t update_awareness_suborders(unit::npc_unit_t& unit, act::action_t& action);

// Each listed NPC (`npc_unit_t::aware_npcs`), in list order; entries whose unit has left every
// battle are dropped from the list as they are met.
void for_each_aware_npc(const std::function<void(unit::npc_unit_t&)>& visit);

// Gives the battle core the orders of an awareness result.
void install_npc_hiding();

}  // namespace velkor::battle::logic
