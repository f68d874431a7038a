#pragma once
// The effect actions' passes over the battle system's walked unit map (the companion order), the
// presence test they share, and the condition steps that run over units: the silence actions'
// condition-display refresh and the DP gain's flashes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle::logic {

using shared_units_t = std::vector<std::shared_ptr<unit::unit_t>>;

// At 1.0 HP or more, and linked to the party (a companion's record flag) or holding passive 134.
bool is_present_unit(const unit::unit_t& unit);
// The skill id the companion was made for; 0 for any other unit.
std::int32_t linked_skill_id(const unit::unit_t& unit);

bool any_present_unit(system_t& system);
shared_units_t collect_present_units(system_t& system);
struct companion_for_skill_t {
  bool any = false;
  bool found = false;
};
// Whether some unit is present, and whether a present one was made for the skill.
companion_for_skill_t find_companion_for_skill(system_t& system, std::int32_t skill_id);
bool any_unit_with_condition_0x24000028(system_t& system);
// The caller's `otherwise` when no unit holds 0x24000012 or 0x24000021.
bool any_unit_with_conditions_0x24000012_0x24000021(system_t& system, bool otherwise);
// The accepted unit of the lowest rank: the predicate answers 0 to stop, 1 to accept, anything
// else to skip; only units ranked below the best so far are asked. True when stopped.
struct ranked_unit_t {
  bool stopped = false;
  std::shared_ptr<unit::unit_t> unit;
};
ranked_unit_t find_first_by_rank(system_t& system,
                                 const std::function<std::int32_t(unit::unit_t&)>& predicate);
shared_units_t collect_all_units(system_t& system);
// Plain pointers, valid only while the calling action runs.
std::vector<unit::unit_t*> collect_unit_pointers(system_t& system);
std::shared_ptr<void> find_unit_result(system_t& system,
                                       const std::function<std::shared_ptr<void>(unit::unit_t&)>& step);
void flash_all_units_suborders(system_t& system, act::log_t& log);
void visit_living_units_info(system_t& system, const std::function<void(const info::unitinf_t*)>& step);
void visit_all_units(system_t& system, const std::function<void(unit::unit_t&)>& step);

// Moves the present units to the front, in their order; the new end.
shared_units_t::iterator remove_absent_companions(shared_units_t& units);

// Before a silence action: the appended-condition cache is dropped and every unit of the
// battle's unit list shows its condition marks afresh.
void refresh_condition_suborders(system_t& system, act::action_t& action);

}  // namespace velkor::battle::logic
