/*
 * Restores, ages and reports a unit's conditions, appending the resulting orders to the caller's
 * list. Restoring comes first, so the aging finds those conditions on the unit. The ids the aging
 * hands back then serve as the "before" side of the composed change, with the unit's current ids
 * as "after". Marker, message and trap orders follow that change, and the removal of shared
 * conditions from allies comes last, each removal composed as a change of the ally's own.
 */
#include "battle/logic/conditions/condition_step.h"

#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/conditions/condition_advance.h"
#include "battle/logic/conditions/conditions.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/unit/object.h"
#include "data/passives/condition_map.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kFloorChangeMessage = 164;

// Null stays null, so a step without a partner composes its change with no linked unit.
std::shared_ptr<unit::unit_t> shared_unit_of(unit::unit_t* unit) {
  return unit != nullptr ? unit->shared_unit() : nullptr;
}

// Every kind-135 entry is visited; a condition the unit lacks is added with a drawn duration
// lowered by one turn.
void give_back_kept_conditions(unit::unit_t& unit) {
  if (!unit.has_passive(135)) return;
  unit.each_passive(135, [&unit](const info::passiveinf_t& record) {
    if (unit.has_condition(record.value_id)) return false;
    // INT_MIN equals kConditionUnset, so the length comes from the condition record. The delta of
    // -1 stops at 1 and counts only for a positive length that takes bonuses: a drawn 4 becomes 3,
    // a drawn 1 stays 1. The unit is its own user and so gets the own-side bonus.
    if (const info::conditioninf_t* condition = info::find_conditioninf(record.value_id))
      add_condition(unit, *condition, 0, INT_MIN, -1, &unit);
    return false;
  });
}

// Reads the "after" ids itself, so call it once the change is already on the unit; `before` must
// have been taken earlier.
void compose_change_with_marks(act::orders_t& orders, unit::unit_t& unit, const condition_ids_t& before,
                               unit::unit_t* partner) {
  compose_condition_step(orders, unit, before, unit.get_condition_ids(), shared_unit_of(partner));
  append_condition_marks(orders, unit, partner);
}

void present_player_results(act::orders_t& orders, unit::unit_t& player, unit::unit_t* partner,
                            const unit::advance_conditions_result_ex& result) {
  system_t* system = battle_of(player);
  if (result.timers_expired && system != nullptr) {
    const combined_flags_t& flags = system->conditions;
    // Words 1 to 4 are merged into one source mask while word 0 travels apart as the mode; without
    // flag values both are 0.
    std::uint32_t sources = 0;
    if (flags.values)
      sources = (*flags.values)[1] | (*flags.values)[2] | (*flags.values)[3] | (*flags.values)[4];
    const std::int32_t marker_mode = flags.values ? static_cast<std::int32_t>((*flags.values)[0]) : 0;
    append_marker_update(orders, player, result.expired_flags, sources, marker_mode, partner);
  }
  if (result.announce) {
    bt_message_t text = get_bt_message(kFloorChangeMessage, 0);
    std::shared_ptr<act::log_t> line =
        make_log_order(std::make_shared<const std::string>(to_narrow_text(text).c_str()));
    set_paired_subjects(*line, player, partner);
    orders.push_back(std::move(line));
  }
  if (result.traps_expired) append_lower_removal(orders, player, result.expired_traps, partner);
  for (const std::shared_ptr<unit::lower_t>& trap : result.ticking_traps) {
    const basic_string_t<char> name = trap->get_display_name();
    make_footer_order(orders, player, partner, trap->serial,
                      std::make_shared<const std::string>(name.c_str()));
  }
}

// The player's expired shared conditions leave every ally that holds them.
void end_shared_conditions(act::orders_t& orders, unit::unit_t& player, unit::unit_t* partner,
                           const std::vector<std::int32_t>& ended) {
  system_t* system = battle_of(player);
  if (system == nullptr) return;
  // Collected first, so the walk over the unit map is finished before any change is composed, and
  // the shared pointers keep each ally alive meanwhile.
  std::vector<std::shared_ptr<unit::unit_t>> allies;
  for (const auto& [serial, unit] : system->units)
    if (unit && (unit->type & 0x02) != 0) allies.push_back(unit);
  for (const std::shared_ptr<unit::unit_t>& ally : allies) {
    for (const std::int32_t id : ended) {
      data::condition_map_t* conditions = ally->get_conditions_mut();
      if (conditions == nullptr) continue;
      // Each id is erased and composed on its own with the ids from just before that erase, so an
      // ally losing two conditions gets two changes in sequence.
      const data::condition_change_t erased = data::erase_entries_of(*conditions, id);
      if (erased.changed) compose_change_with_marks(orders, *ally, erased.ids_before, partner);
    }
  }
}

}  // namespace

void compose_condition_step(act::orders_t& orders, unit::unit_t& unit, const condition_ids_t& before,
                            const condition_ids_t& after, const std::shared_ptr<unit::unit_t>& linked) {
  compose_change_orders(orders, unit, before, after, {}, linked, 0);
}

void advance_unit_conditions(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner,
                             bool keep_timers) {
  give_back_kept_conditions(unit);
  if (keep_timers) return;
  unit::advance_conditions_result_ex result;
  const bool player = advance_conditions(unit, result);
  if (result.changed) compose_change_with_marks(orders, unit, result.changed_ids, partner);
  if (player) present_player_results(orders, unit, partner, result);
  if ((unit.type & 0x01) != 0 && !result.extra_ids.empty())
    end_shared_conditions(orders, unit, partner, result.extra_ids);
}

}  // namespace velkor::battle::logic
