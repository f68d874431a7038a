#pragma once
// What follows when a unit leaves the battle by defeat: experience and levels, companion
// rewards, money, devil points, the defeated race, kotodama and youkon, items, drops and the
// on-defeat passives. The settlement reports each result through a set of hooks; three front
// ends turn them into presentation.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/orders.h"
#include "battle/core/system.h"
#include "battle/logic/orders/order_subjects.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/game_records_level.h"

namespace velkor::battle::logic {

struct defeat_hooks_t {
  std::function<void(unit::unit_t& receiver, const unit::unit_t& defeated, std::int32_t amount)> experience;
  std::function<void(std::int32_t race, const unit::unit_t& defeated, std::int32_t amount)> companion_reward;
  std::function<void(const unit::unit_t& defeated, std::int32_t amount)> money;
  std::function<void(std::int32_t amount)> devil_points;
  std::function<void(unit::unit_t& receiver, const unit::unit_t& defeated, const info::level_result_t& result,
                     std::int32_t level_before, bool first_report)>
      level;
  // The placed item and the handle of its placement; the shared value lives as long as the
  // presentation needs the item raised.
  std::function<void(const unit::unit_t& defeated, const std::shared_ptr<unit::litem_t>& item,
                     const system_t::command_handle_t& handle, std::shared_ptr<void>& shared)>
      item_drop;
  std::function<void(const unit::unit_t& defeated, const unit::unit_t& receiver,
                     const std::vector<std::int32_t>& given, const std::vector<std::int32_t>& before,
                     const std::vector<std::int32_t>& now)>
      conditions;
  std::function<void()> special_passive;
  // The presentation set's ninth callback: a companion's turn change; the settlement never calls it.
  std::function<void(std::int32_t race, std::int32_t, std::int32_t)> companion_turn;
};

// Causes 0 to 2 earn experience, companion rewards and money; 3 to 5 none of these; 6 runs only
// the on-defeat passives. The killer and the skill record may be null. A hook the settlement
// reaches must be present (std::logic_error otherwise).
void process_defeat(system_t& system, const unit::unit_t* killer, unit::unit_t& unit,
                    const info::skillinf_t* skill, std::int32_t cause, const defeat_hooks_t& hooks);

// The experience a defeated unit is worth before the passives and the floor's rate.
std::int32_t defeat_experience_value(system_t& system, const unit::unit_t& unit);

// Distributes value x the floor's experience rate to the player and the companions.
void distribute_experience(system_t& system, const unit::unit_t* killer, const unit::unit_t& unit,
                           double value, const defeat_hooks_t& hooks);

void grant_companion_rewards(system_t& system, const unit::unit_t& unit, bool flag,
                             const defeat_hooks_t& hooks);

// The on-defeat passives (kind 125) of the defeated unit: conditions for the units of a race.
void apply_defeat_passives(system_t& system, const unit::unit_t& unit, const defeat_hooks_t& hooks);

// Money the unit carried goes to the player, up to the cap (configuration 9).
void settle_money(const unit::unit_t& unit, const defeat_hooks_t& hooks);
// The items the unit carries, each on a free cell near it (mode 5).
void drop_carried(system_t& system, const unit::unit_t& unit, const defeat_hooks_t& hooks);
// That many copies of the player's cell number (the unit's without a player) on the youkon queue.
void queue_youkon(system_t& system, const unit::unit_t& unit, std::int32_t count);

// Builds a dropped item's presentation actor; the shared value keeps it raised and is returned.
std::shared_ptr<void> raise_dropped_item(system_t& system, unit::litem_t& item,
                                         const system_t::command_handle_t& handle,
                                         std::shared_ptr<void>& shared, double delay);
// A dropped item's actor appears this long after the order or suborder holding it has played.
inline constexpr double kDropDelay = 0.1;

// The hook sets of the front ends, every slot filled. The order set names the defeated unit in
// its log and turn orders (with the scope's units inside a scoped action); the suborder set
// leaves amounts of 0 unshown, the reward set shows them.
defeat_hooks_t order_set_hooks(system_t& system, act::orders_t& orders, const unit::unit_t& defeated,
                               const scope_serials_t* scope, const unit::unit_t* second);
defeat_hooks_t suborder_set_hooks(system_t& system, act::log_t& log);
defeat_hooks_t reward_set_hooks(system_t& system, act::log_t& log);

// Front ends.
void defeat_to_orders(const unit::unit_t* killer, unit::unit_t& unit, std::int32_t cause,
                      act::orders_t& orders, const unit::unit_t* second,
                      const scope_serials_t* scope = nullptr);
void defeat_to_log(const unit::unit_t* killer, unit::unit_t& unit, const info::skillinf_t* skill,
                   std::int32_t cause, act::log_t& log);
// The skill execution's own shorter settlement after its compute phase.
void defeat_in_execution(act::log_t& log, const unit::unit_t* killer, unit::unit_t& unit, std::int32_t level);

}  // namespace velkor::battle::logic
