#pragma once
// The two hook sets around the battle-log composer: the standard set appends top-level orders,
// the running-action set appends suborders to the action being presented. Each builds its hooks
// for one composition and drops them when it returns.
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/logic/conditions/condition_composer.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class valet_unit_t;
}

namespace velkor::battle::logic {

class target_entry_t;

// The linked unit (may be empty) shares every order: they name both units and stop nothing.
void compose_change_orders(act::orders_t& orders, unit::unit_t& unit, const condition_ids_t& before,
                           const condition_ids_t& after, const worded_set_t& worded,
                           const std::shared_ptr<unit::unit_t>& linked, std::int32_t hug_variant);

void compose_change_suborders(act::action_t& action, unit::unit_t& unit, const condition_ids_t& before,
                              const condition_ids_t& after, const worded_set_t& worded,
                              std::int32_t hug_variant, CL_TIMING default_timing);

// Marks the target as composed; a target without a unit composes nothing.
void compose_target_change_suborders(act::action_t& action, target_entry_t& target,
                                     const condition_ids_t& before, const condition_ids_t& after,
                                     const worded_set_t& worded, CL_TIMING default_timing);

// A unit's conditions that ended are dropped; when any went, the change is composed (hug line
// variant 1) and played on the battle view.
void refresh_unit_conditions(system_t& system, unit::unit_t& unit);

// The unit is looked at again once the running action is over: an NPC registers its awareness.
void queue_unit_recheck(unit::unit_t& unit);

// The passive-79 aura of the unit switched on or off inside the running action.
void append_sense_aura_suborder(act::action_t& action, const unit::unit_t& unit, bool on);

// Installs the composer's calls into the battle core.
void install_condition_rule_calls();

}  // namespace velkor::battle::logic
