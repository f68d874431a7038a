/*
 * Walks the battle system's units for the effect actions: yes-or-no tests, lookups, collections
 * and suborder making. Walks that can end early return true from their callback to stop, and the
 * walk's own result says whether that happened; the others pass over all the units. The presence
 * test is shared by the any, collect, skill and remove functions, while the remaining walks apply
 * their own test or none, so a collected list may still hold units that count as absent.
 */
#include "battle/logic/orders/effect_walks.h"

#include <algorithm>

#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/core/unit_walk.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/valet.h"

namespace velkor::battle::logic {
namespace {

using walked_t = std::shared_ptr<unit::npc_unit_t>;

// A unit of any other type fails the cast and comes back null, so it counts as not linked instead
// of being an error.
bool has_link_flag(const unit::unit_t& unit) {
  const auto* companion = dynamic_cast<const unit::valet_unit_t*>(&unit);
  return companion != nullptr && companion->record_allowed;
}

bool holds_condition(const unit::unit_t& unit, std::initializer_list<std::int32_t> ids) {
  return std::any_of(ids.begin(), ids.end(), [&unit](std::int32_t id) { return unit.has_condition(id); });
}

}  // namespace

// The threshold is 1.0 and not zero: a unit left with 0.5 HP is already absent, whatever its flag
// or passives say.
bool is_present_unit(const unit::unit_t& unit) {
  return unit.get_raw_hp() >= 1.0 && (has_link_flag(unit) || unit.has_passive(134));
}

std::int32_t linked_skill_id(const unit::unit_t& unit) {
  const auto* companion = dynamic_cast<const unit::valet_unit_t*>(&unit);
  return companion != nullptr ? companion->stored_value : 0;
}

bool any_present_unit(system_t& system) {
  return for_each_companion(system, [](const walked_t& unit) { return is_present_unit(*unit); });
}

shared_units_t collect_present_units(system_t& system) {
  shared_units_t units;
  visit_each_companion(system, [&units](const walked_t& unit) {
    if (is_present_unit(*unit)) units.push_back(unit);
  });
  return units;
}

// A present unit made for another skill sets only `any` and the walk goes on. With present units
// made for 5 and 7, asking for 7 sets both fields at the second unit, while asking for 9 ends with
// `any` alone. Asking for 0 matches a present unit that is no companion, since its linked id is 0.
companion_for_skill_t find_companion_for_skill(system_t& system, std::int32_t skill_id) {
  companion_for_skill_t result;
  for_each_companion(system, [&](const walked_t& unit) {
    if (!is_present_unit(*unit)) return false;
    result.any = true;
    if (linked_skill_id(*unit) == skill_id) result.found = true;
    return result.found;
  });
  return result;
}

bool any_unit_with_condition_0x24000028(system_t& system) {
  return for_each_companion(system, [](const walked_t& unit) { return unit->has_condition(0x24000028); });
}

bool any_unit_with_conditions_0x24000012_0x24000021(system_t& system, bool otherwise) {
  const bool found = for_each_companion(system, [](const walked_t& unit) {
    return holds_condition(*unit, {0x24000012, 0x24000021});
  });
  return found || otherwise;
}

// Ranks 5, 3, 4 with every answer 1 give the unit of rank 3: 5 is accepted, 3 replaces it, and 4
// is passed over unasked. Of two equal ranks the first one walked stays.
ranked_unit_t find_first_by_rank(system_t& system,
                                 const std::function<std::int32_t(unit::unit_t&)>& predicate) {
  ranked_unit_t result;
  // The largest unsigned value lets any lower rank in; a unit whose rank equals it is never asked.
  std::uint32_t best = 0xFFFFFFFFu;
  result.stopped = for_each_companion(system, [&](const walked_t& unit) {
    const std::uint32_t rank = system.order_key_of(*unit).order;
    if (rank >= best) return false;
    const std::int32_t answer = predicate(*unit);
    if (answer == 1) {
      best = rank;
      result.unit = unit;
    }
    // Stopping leaves `unit` at the best accepted so far, or null, so a caller must look at
    // `stopped` before taking it as the lowest of all.
    return answer == 0;
  });
  return result;
}

shared_units_t collect_all_units(system_t& system) {
  shared_units_t units;
  visit_each_companion(system, [&units](const walked_t& unit) { units.push_back(unit); });
  return units;
}

std::vector<unit::unit_t*> collect_unit_pointers(system_t& system) {
  std::vector<unit::unit_t*> units;
  visit_each_companion(system, [&units](const walked_t& unit) { units.push_back(unit.get()); });
  return units;
}

// The first non-null result ends the walk, so later units are not stepped. Null comes back when
// there are no units or each step gave null.
std::shared_ptr<void> find_unit_result(system_t& system,
                                       const std::function<std::shared_ptr<void>(unit::unit_t&)>& step) {
  std::shared_ptr<void> result;
  for_each_companion(system, [&](const walked_t& unit) {
    result = step(*unit);
    return result != nullptr;
  });
  return result;
}

void flash_all_units_suborders(system_t& system, act::log_t& log) {
  visit_each_companion(system, [&log](const walked_t& unit) {
    log.append(std::make_shared<act::flash_unit_so>(unit->serial, unit->area));
  });
}

// Only HP is tested here, so a unit with neither the link flag nor passive 134 is still visited.
void visit_living_units_info(system_t& system, const std::function<void(const info::unitinf_t*)>& step) {
  visit_each_companion(system, [&step](const walked_t& unit) {
    if (unit->get_raw_hp() >= 1.0) step(unit->info);
  });
}

void visit_all_units(system_t& system, const std::function<void(unit::unit_t&)>& step) {
  visit_each_companion(system, [&step](const walked_t& unit) { step(*unit); });
}

// The vector keeps its size; the caller has to erase from the returned position to the end, where
// the handles left over have unspecified contents. Null handles are dropped along with absent
// units.
shared_units_t::iterator remove_absent_companions(shared_units_t& units) {
  return std::remove_if(units.begin(), units.end(), [](const std::shared_ptr<unit::unit_t>& unit) {
    return !unit || !is_present_unit(*unit);
  });
}

void refresh_condition_suborders(system_t& system, act::action_t& action) {
  for_each_condition_display(system, [&action](const unit::unit_t& unit, std::vector<std::int32_t>&& marks,
                                               std::vector<std::int32_t>&& display) {
    append_actor_condition(action, unit.serial, std::move(marks), std::move(display), 0);
  });
}

}  // namespace velkor::battle::logic
