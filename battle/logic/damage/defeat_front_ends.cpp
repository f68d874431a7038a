// The three ways a defeat is presented: as top-level orders, as suborders and lines of a running
// log order, and the skill execution's own shorter settlement.
#include <algorithm>

#include "battle/act/action.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/damage/devil_points.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/damage/level_presentation.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "data/sections/game_sections.h"

namespace velkor::battle::logic {
namespace {

// The unit's own battle comes first and the current one is only the fallback. With neither the
// settlement throws, so the callers can hold the result as a plain reference.
system_t& system_of_defeat(const unit::unit_t& unit) {
  system_t* system = unit.owner != nullptr ? unit.owner : current_system();
  if (system == nullptr) throw std::logic_error("defeat settlement: no battle");
  return *system;
}

// The race is read only when no unit is named, which is why callers with a unit pass 0 for it.
// Message 20 names the receiver, 219 the defeated unit and 198 a race.
std::string amount_line(std::int32_t message, std::int32_t amount, const unit::unit_t* named,
                        std::int32_t race) {
  bt_message_t text = get_bt_message(message, 0);
  if (named != nullptr)
    unit::fill_unit_name(text, *named);
  else
    fill_race_name(text, race);
  fill_num(text, amount);
  // The returned string is copied from the narrow text before that temporary ends; the copy stops
  // at the first null character.
  return to_narrow_text(text).c_str();
}

log_text_t shared_line(std::string line) { return std::make_shared<const std::string>(std::move(line)); }

}  // namespace

// The hooks keep references to the system and the log, so the set must not outlive either. Each
// hook appends to the log at the moment it is called, so the settlement's order of calls is the
// order of the suborders.
defeat_hooks_t suborder_set_hooks(system_t& system, act::log_t& log) {
  defeat_hooks_t hooks;
  hooks.experience = [&log](unit::unit_t& receiver, const unit::unit_t&, std::int32_t amount) {
    if (amount != 0) log.append_line(amount_line(20, amount, &receiver, 0));
  };
  hooks.companion_reward = [&log](std::int32_t race, const unit::unit_t&, std::int32_t amount) {
    if (amount != 0) log.append_line(amount_line(198, amount, nullptr, race));
  };
  hooks.money = [&log](const unit::unit_t& defeated, std::int32_t amount) {
    if (amount != 0) log.append_line(amount_line(219, amount, &defeated, 0));
  };
  hooks.devil_points = [&system, &log](std::int32_t amount) { emit_dp_gain_to_log(system, log, amount); };
  // A first value of 0 means no suborder at all. The slot is filled although the settlement does
  // not call it, because each front end's set has to be complete.
  hooks.companion_turn = [&log](std::int32_t race, std::int32_t a, std::int32_t b) {
    if (a != 0) log.append(std::make_shared<act::show_valet_turn_t>(race, a, b));
  };
  hooks.level = [&log](unit::unit_t& receiver, const unit::unit_t&, const info::level_result_t& result,
                       std::int32_t before,
                       bool first) { emit_level_up_to_log(log, receiver, result, before, first); };
  // The suborder holds the shared value that raise_dropped_item returns, which ties the raised
  // item to the life of the suborder in the log.
  hooks.item_drop = [&system, &log](const unit::unit_t&, const std::shared_ptr<unit::litem_t>& item,
                                    const system_t::command_handle_t& handle, std::shared_ptr<void>& shared) {
    log.append(std::make_shared<act::discard_object_t<7>>(
        raise_dropped_item(system, *item, handle, shared, kDropDelay)));
  };
  hooks.conditions = [&log](const unit::unit_t& defeated, const unit::unit_t& receiver,
                            const std::vector<std::int32_t>& given, const std::vector<std::int32_t>& before,
                            const std::vector<std::int32_t>& now) {
    report_conditions_to_suborders(log, &defeated, receiver, given, before, now);
  };
  hooks.special_passive = [&system, &log] { end_darkness_so(system, log); };
  return hooks;
}

// Starts from the suborder set and replaces only experience, companion rewards and money. Devil
// points, levels, drops, conditions and the special passive therefore behave alike in both sets,
// and a change to those hooks in suborder_set_hooks reaches this one too.
defeat_hooks_t reward_set_hooks(system_t& system, act::log_t& log) {
  defeat_hooks_t hooks = suborder_set_hooks(system, log);
  hooks.experience = [&log](unit::unit_t& receiver, const unit::unit_t& defeated, std::int32_t amount) {
    report_experience(log, receiver, defeated, amount);
  };
  // The rewards of a skill's defeat show their line even for nothing.
  hooks.companion_reward = [&log](std::int32_t race, const unit::unit_t&, std::int32_t amount) {
    log.append_line(amount_line(198, amount, nullptr, race));
  };
  hooks.money = [&log](const unit::unit_t& defeated, std::int32_t amount) {
    log.append_line(amount_line(219, amount, &defeated, 0));
  };
  return hooks;
}

// Besides the system and the orders, the hooks keep the defeated unit by reference and the scope
// and second unit as bare pointers. All of them must stay alive until the last hook has run.
defeat_hooks_t order_set_hooks(system_t& system, act::orders_t& orders, const unit::unit_t& defeated,
                               const scope_serials_t* scope, const unit::unit_t* second) {
  defeat_hooks_t hooks;
  // Captured by copy in the three hooks below, since this local is gone when the function returns.
  // A null scope is passed on as it is.
  auto line_order = [&orders, scope](const unit::unit_t& subject, std::string line) {
    append_unit_log_order(orders, subject, scope, shared_line(std::move(line)));
  };
  // The order belongs to the defeated unit while its text names the receiver, so the two unit
  // arguments must not be swapped.
  hooks.experience = [line_order](unit::unit_t& receiver, const unit::unit_t& other, std::int32_t amount) {
    if (amount != 0) line_order(other, amount_line(20, amount, &receiver, 0));
  };
  hooks.companion_reward = [line_order](std::int32_t race, const unit::unit_t& unit, std::int32_t amount) {
    if (amount != 0) line_order(unit, amount_line(198, amount, nullptr, race));
  };
  hooks.money = [line_order](const unit::unit_t& unit, std::int32_t amount) {
    if (amount != 0) line_order(unit, amount_line(219, amount, &unit, 0));
  };
  // The player is looked up when the hook runs, not when the set is built. Without a player no
  // points are gained and no order is made.
  hooks.devil_points = [&system, &orders, second](std::int32_t amount) {
    if (const std::shared_ptr<unit::player_unit_t> player = system.get_player())
      emit_dp_gain_to_orders(*player, orders, amount, second);
  };
  // The callback receives only a race, so the unit for the order has to come from the captured
  // defeated unit.
  hooks.companion_turn = [&orders, &defeated, scope](std::int32_t race, std::int32_t a, std::int32_t b) {
    if (a != 0) append_change_valet_turn(orders, defeated, scope, race, a, b);
  };
  hooks.level = [&orders, second](unit::unit_t& receiver, const unit::unit_t& other,
                                  const info::level_result_t& result, std::int32_t before, bool first) {
    emit_level_up_to_orders(orders, receiver, other, result, second, before, first);
  };
  hooks.item_drop = [&system, &orders](const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item,
                                       const system_t::command_handle_t& handle,
                                       std::shared_ptr<void>& shared) {
    orders.push_back(std::make_shared<act::discard_t>(
        unit.serial, raise_dropped_item(system, *item, handle, shared, kDropDelay)));
  };
  hooks.conditions = [&orders](const unit::unit_t& unit, const unit::unit_t& receiver,
                               const std::vector<std::int32_t>& given,
                               const std::vector<std::int32_t>& before,
                               const std::vector<std::int32_t>& now) {
    report_conditions_to_orders(orders, &unit, receiver, given, before, now);
  };
  hooks.special_passive = [&system, &orders] { end_darkness(system, orders, nullptr, 1); };
  return hooks;
}

std::shared_ptr<void> raise_dropped_item(system_t& system, unit::litem_t& item,
                                         const system_t::command_handle_t& handle,
                                         std::shared_ptr<void>& shared, double delay) {
  // Only ownership of this value matters, not the number in it. It must exist before the actor is
  // added, so that the actor, the caller's handle and the order made from the return value all
  // share one object. A value that is already present is reused.
  if (!shared) shared = std::make_shared<int>(0);
  system.add_item_actor(handle, item, shared, delay);
  return shared;
}

// Settles without a skill record. The hook set is a temporary that lives until process_defeat
// returns, which is enough for hooks that are called during the settlement.
void defeat_to_orders(const unit::unit_t* killer, unit::unit_t& unit, std::int32_t cause,
                      act::orders_t& orders, const unit::unit_t* second, const scope_serials_t* scope) {
  system_t& system = system_of_defeat(unit);
  process_defeat(system, killer, unit, nullptr, cause, order_set_hooks(system, orders, unit, scope, second));
  // Runs after the settlement, so what it adds comes behind the reward orders of the same unit.
  hide_dead_unit(orders, unit, 0);
}

// Makes no hide call of its own, unlike defeat_to_orders; a caller that needs the unit hidden has
// to see to it.
void defeat_to_log(const unit::unit_t* killer, unit::unit_t& unit, const info::skillinf_t* skill,
                   std::int32_t cause, act::log_t& log) {
  system_t& system = system_of_defeat(unit);
  process_defeat(system, killer, unit, skill, cause, suborder_set_hooks(system, log));
}

// Calls the settlement's steps itself instead of going through process_defeat, so a step added
// there does not appear here. Experience comes first, then devil points, the killer's rewards and
// the carried items, and the log shows them in that order.
void defeat_in_execution(act::log_t& log, const unit::unit_t* killer, unit::unit_t& unit,
                         std::int32_t level) {
  // The base record, when there is one, decides whether the unit counts as summoned; the current
  // record is only the substitute.
  const info::unitinf_t* record = unit.base_info != nullptr ? unit.base_info : unit.info;
  // A summoned unit leaves before anything is changed: no fallen mark, no rewards and no drops. If
  // the hook is not installed, no unit is taken for summoned.
  if (record != nullptr && rule_hooks().race_defeat_record &&
      rule_hooks().race_defeat_record(*record).summoned)
    return;
  system_t& system = system_of_defeat(unit);
  system.enemy_fell = 1;
  defeat_hooks_t hooks = reward_set_hooks(system, log);
  // Below level 2 no experience is given, but the later steps still run. The worth is scaled by
  // configuration 25, or left as it is when that is not set: 200 at a rate of 0.5 gives 100. The
  // floor's rate is applied afterwards in distribute_experience, so it must not be multiplied in
  // here.
  if (level >= 2) {
    const double value = defeat_experience_value(system, unit) * get_config_real(25, 1.0);
    if (value > 0.0) distribute_experience(system, killer, unit, value, hooks);
  }
  // Tests the second byte of the type: 0x0401 gives 4 and passes, 0x0001 gives 0 and does not. At
  // least one active valet is needed as well, but no killer.
  if (((unit.type >> 8) & 0xFF) != 0 && !data::active_valets().empty())
    emit_dp_gain_to_log(system, log, system.config_amount(51));
  // Youkon, companion rewards and money need a killer with a nonzero low type byte. A null killer
  // skips just this block.
  if (killer != nullptr && (killer->type & 0xFF) != 0) {
    // One of the bits 0x400, 0x008 or 0x004 is enough.
    const bool mutated = (unit.type & 0x40C) != 0;
    const std::int32_t result = system.youkon_drop(mutated, true);
    // The result is also the key for the amount, so only 1 and 2 may reach youkon_amount here.
    if (result == 1 || result == 2) queue_youkon(system, unit, system.youkon_amount(result));
    grant_companion_rewards(system, unit, true, hooks);
    settle_money(unit, hooks);
  }
  // Outside the killer's block on purpose of the rule that carried items drop whoever caused the
  // defeat.
  drop_carried(system, unit, hooks);
}

}  // namespace velkor::battle::logic
