/*
 * Carries out the player's turn end and collects its HP effects in one record, so that passives,
 * floor objects, regeneration and drain reach the HP in a single change. The outer function resets
 * the controllers and decides whether the upkeep runs; the upkeep then passes the record through
 * the DP steps and the regeneration step. Slow rates persist between turns in the unit's
 * accumulator and the system's TP step accumulator, and the remembered TP level in the reserves
 * tells whether TP has come back. Recovery blocks are applied last, on the finished total.
 */
#include "battle/logic/upkeep/player_upkeep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle/logic/summons/companion_joins.h"
#include "battle/logic/conditions/condition_advance.h"
#include "battle/logic/conditions/condition_step.h"
#include "battle/logic/damage/devil_points.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/upkeep/hp_change.h"
#include "battle/logic/damage/hp_lines.h"
#include "battle/logic/upkeep/hp_upkeep.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/party/player_status_record.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/reserves.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

// An amount of the other sign than the accumulator first drops what the accumulator held.
void add_to_regeneration(unit::unit_t& unit, std::int32_t amount) {
  // A change of direction starts from zero: with 800 held, an amount of -300 leaves -300, not 500.
  // An amount of 0 leaves the accumulator as it is.
  std::int32_t& accumulator = unit.general;
  if ((amount < 0 && accumulator > 0) || (amount > 0 && accumulator < 0)) accumulator = 0;
  accumulator = saturating_add(accumulator, amount);
}

// The DP the turn gains: one for each living unit still in the turn queue.
std::int32_t count_living_queue(const system_t& system) {
  std::int32_t count = 0;
  for (const std::weak_ptr<unit::unit_t>& entry : system.second_table_units) {
    const std::shared_ptr<unit::unit_t> unit = entry.lock();
    // HP is fractional, and less than one whole point counts as dead; units that no longer exist
    // are skipped.
    if (unit && unit->get_raw_hp() >= 1.0) ++count;
  }
  return count;
}

constexpr std::uint8_t kOneLossPerSourceBit = 0x10;
constexpr std::uint8_t kNoTpStepBit = 0x20;
constexpr std::int32_t kTpLowSpeech = 33;
constexpr std::int32_t kTpOutSpeech = 34;
constexpr std::int32_t kDrainCause = 4;
constexpr std::uint32_t kNoRecoveryVariable = 25;

// The difficulty's TP step settings; without a difficulty nothing changes the step.
struct tp_step_rules_t {
  std::uint8_t flags = 0;
  std::int32_t least_step = 0;
  float factor = 0.0f;
};

tp_step_rules_t tp_step_rules(const system_t& system) {
  tp_step_rules_t rules;
  if (system.difficulty == nullptr) return rules;
  rules.flags = system.difficulty->flags;
  rules.least_step = int_at(system.difficulty, 4);
  rules.factor = float_at(system.difficulty, 8);
  return rules;
}

// A kind-10 entry counted n times raises the step by its second value n times, but never
// leaves it below its first value.
std::int32_t add_step_bonus(std::int32_t step, const unit::unit_t& unit) {
  // With a first value of 5, a second of -10 and a count of 2, a step of 20 falls to 0 and is
  // lifted back to 5. The limit is applied after every entry, so the order of entries can matter.
  for (const auto& [entry, count] : unit.collect_passives(10))
    step = std::max<std::int32_t>(int_at(entry, 16),
                                  saturating_add(static_cast<std::int64_t>(int_at(entry, 20)) * count, step));
  return step;
}

std::int32_t scaled_step(std::int32_t least, double factor, std::int32_t step) {
  // Callers pass 1 plus the setting, so a setting of 0.5 turns a step of 20 into 30, and the least
  // step still holds for negative settings.
  return std::max(least, saturating_int32(factor * step));
}

// The per-turn TP consumption step, with the companions' and the player's own bonuses.
std::int32_t tp_step(system_t& system, const unit::unit_t& player, const tp_step_rules_t& rules) {
  std::int32_t step = get_config_int(107, 20);
  bool registry_used = false;
  visit_each_companion(system, [&](const std::shared_ptr<unit::npc_unit_t>& unit) {
    registry_used = true;
    step = add_step_bonus(step, *unit);
  });
  // Added once, however many companions were visited: a base of 20 and a surcharge of 10 give 30
  // with one companion or with three. The player's own entries and the scaling come afterwards and
  // so act on the surcharge too.
  if (registry_used) step = saturating_add(step, get_config_int(108, 10));
  step = add_step_bonus(step, player);
  if (system.tp_step_option) step = scaled_step(rules.least_step, get_config_real(109, 0.0) + 1.0, step);
  if (rules.factor != 0.0f) step = scaled_step(rules.least_step, rules.factor + 1.0, step);
  return step;
}

std::int32_t tp_speech_kind(std::int32_t before, std::int32_t after) {
  if (after <= 0 && 0 < before) return kTpOutSpeech;
  // Speaks only on the turn a limit is crossed: 21 to 20 and 11 to 10 do, 20 to 19 does not.
  if ((0 < after && after <= 10 && 10 < before) || (10 < after && after <= 20 && 20 < before))
    return kTpLowSpeech;
  return 0;
}

void consume_tp_point(unit::unit_t& player, act::orders_t& orders, unit::unit_t* partner) {
  const std::int32_t before = unit::get_player_tp();
  unit::set_player_tp(before - 1);
  // Read back rather than computed, so the speech follows the TP the setter really left.
  const std::int32_t after = unit::get_player_tp();
  auto gauge = std::make_shared<act::change_tp_t>();
  gauge->serial = player.serial;
  gauge->tp = data::player_status().get().tp;
  gauge->max_tp = unit::get_player_max_tp();
  gauge->set = false;
  set_paired_subjects(*gauge, player, partner);
  orders.push_back(std::move(gauge));
  const std::int32_t speech_kind = tp_speech_kind(before, after);
  if (speech_kind == 0) return;
  auto speech = std::make_shared<act::speak_t>();
  speech->lines = act::speak_t::lines_of(player.collect_effect_sources(speech_kind));
  set_paired_subjects(*speech, player, partner);
  orders.push_back(std::move(speech));
}

// The TP level memory and the TP step; answers the drain factor the exhausted TP adds.
std::int32_t run_tp_step(system_t& system, unit::unit_t& player, act::orders_t& orders,
                         unit::unit_t* partner) {
  std::int32_t level = std::max(get_config_int(3, 1), 0);
  const std::int32_t raw_tp = unit::get_player_raw_tp();
  // The level is the raw TP held between 0 and the configured limit. With a limit of 1 it is 1
  // while TP remains and 0 when it is gone.
  if (level >= raw_tp) level = std::max(raw_tp, 0);
  std::int32_t& memory = data::reserves().first_value;
  const std::int32_t old_level = memory;
  memory = level;
  const std::int32_t tp = unit::get_player_tp();
  const tp_step_rules_t rules = tp_step_rules(system);
  if (tp == 0) {
    if (old_level < level) return 0;
    system.tp_step_accumulator = 0;
    return 1;
  }
  // The level rose since the last call, so the step count starts afresh and this turn costs no TP.
  if (old_level < level) {
    system.tp_step_accumulator = 0;
    return 0;
  }
  if ((rules.flags & kNoTpStepBit) != 0) return 0;
  system.tp_step_accumulator = saturating_add(system.tp_step_accumulator, tp_step(system, player, rules));
  // A step of 20 against a limit of 200 costs one TP every ten turns. Whatever exceeds the limit
  // is dropped, not carried over.
  if (system.tp_step_accumulator >= get_config_int(110, 200)) {
    system.tp_step_accumulator = 0;
    consume_tp_point(player, orders, partner);
  }
  return 0;
}

bool overstaying(const system_t& system) {
  if (!system.warning_final) return false;
  const info::floorinf_t* floor = system.floor_state ? system.floor_state->floor : nullptr;
  // A floor without a record counts as overstayed once the final warning is out.
  return floor == nullptr || (floor->floor_flags & 0xff) != 2;
}

// Whole HP points out of the accumulator into the record; a drain counts as a loss of its own.
void take_out_regeneration(unit::unit_t& player, hp_change_t& record, const tp_step_rules_t& rules) {
  std::int32_t whole = unit::unit_t::take_whole_units(player.general);
  if (whole == 0) return;
  // With this rule a drain of 5 becomes 1, and the 4 points cut off are not put back into the
  // accumulator.
  if ((rules.flags & kOneLossPerSourceBit) != 0 && whole < -1) {
    record.total = saturating_add(record.total, -1);
    whole = -1;
  } else {
    record.total = saturating_add(record.total, whole);
  }
  if (whole >= 0) return;
  if (record.cause_kind == -1) record.cause_kind = kDrainCause;
  record.amounts.push_back(whole);
}

void regenerate_and_drain(system_t& system, unit::unit_t& player, act::orders_t& orders,
                          unit::unit_t* partner, hp_change_t& record) {
  if (std::isnan(record.max_hp)) record.max_hp = player.get_max_hp();
  const bool overstay = overstaying(system);
  const std::int32_t drain = (overstay ? 2 : 0) + run_tp_step(system, player, orders, partner);
  if (!overstay) add_regeneration(player, record.max_hp);
  // Has to follow the regeneration: the change of sign wipes out what was just added, so a
  // draining turn ends on the drain alone. In the other order the regeneration would wipe out the
  // drain.
  if (drain > 0) add_drain(player, record.max_hp, drain);
  take_out_regeneration(player, record, tp_step_rules(system));
}

void run_dp_steps(system_t& system, unit::unit_t& player, act::orders_t& orders, unit::unit_t* partner,
                  bool seen, hp_change_t& record) {
  const dp_drain_t decay = compute_dp_drain(system);
  if (decay.changed) {
    make_change_dp_order(player, orders, decay.dp, partner);
    dismiss_companions(orders, decay.units);
  }
  upkeep_hp(player, orders, partner, record, kHpUpkeepPassives | kHpUpkeepFloorObjects, false);
  // A turn whose decay changed the DP gains none, and neither does the player's first upkeep.
  if (seen && system.has_living_companion() && !decay.changed)
    emit_dp_gain_to_orders(player, orders, count_living_queue(system), partner);
}

}  // namespace

act::orders_t run_player_turn_end(system_t& system) {
  ++act::event_serial();
  for (const auto& [serial, unit] : system.units)
    if (unit) unit->get_controller().reset();
  act::orders_t orders;
  if (const std::shared_ptr<unit::player_unit_t> player = system.get_player()) {
    std::int32_t& half_turn = player->get_controller().mark;
    if (half_turn == 0)
      upkeep_player(*player, orders, nullptr);
    else if (holds_half_turn_passive(*player))
      half_turn = 0;
  }
  system.turn_end_flags = {1, 1};
  return orders;
}

void upkeep_player(unit::unit_t& player, act::orders_t& orders, unit::unit_t* partner) {
  if (data::latest_result().result != -1) return;
  system_t* system = battle_of(player);
  if (system == nullptr) return;
  bool& seen_flag = player.get_controller().started;
  const bool seen = seen_flag;
  seen_flag = true;
  advance_unit_conditions(player, orders, partner, false);
  count_down_world(player, orders, partner);
  count_down_loss(player, orders, partner);
  place_periodic_traps(player, orders, partner);
  hp_change_t record;
  run_dp_steps(*system, player, orders, partner, seen, record);
  std::int32_t& no_recovery = system->conditions.general_int;
  // A negative value is a pending request: it becomes 1, is stored in the game variable as well,
  // and this turn has neither regeneration nor a TP step.
  if (no_recovery < 0) {
    no_recovery = 1;
    data::set_ivalue(kNoRecoveryVariable, 1);
    system->tp_step_accumulator = 0;
  } else if (seen && !player.has_passive(24) && player.get_raw_hp() >= 1.0) {
    regenerate_and_drain(*system, player, orders, partner, record);
  }
  if (record.total == 0 && record.amounts.empty()) return;
  // Only gains are cut: a total of 12 becomes 0, a total of -7 stays.
  if (no_recovery != 0 || player.has_passive(82)) record.total = std::min(record.total, 0);
  if (record.total == 0 && record.amounts.empty()) return;
  const std::shared_ptr<unit::unit_t> kept = player.shared_unit();
  if (!apply_hp_change(orders, player, record, partner)) return;
  release_hug(orders, player);
  const info::unitinf_t* inflicter =
      record.cause_payload[0] != 0 ? info::find_unitinf(record.cause_payload[0]) : nullptr;
  record_player_defeat(*system, nullptr, inflicter, record.cause_kind);
}

void add_drain(unit::unit_t& unit, double max_hp, double factor) {
  const double amount = get_config_real(106, 0.05) * max_hp * -1000.0 * factor;
  add_to_regeneration(unit, saturating_int32(amount));
}

void add_regeneration(unit::unit_t& unit, double max_hp) {
  const double base =
      get_config_int(111, 200) - get_config_real(112, 1.0) * static_cast<double>(unit.get_level());
  const double scaled = get_config_real(113, 0.5) * base;
  double bonus = 1.0;
  for (const auto& [entry, count] : unit.collect_passives(92))
    if (entry->addend > 0.0f) bonus += entry->addend;
  // At level 50, with settings of 200, 1.0 and 0.5, the scaled rate is 75, so a maximum of 100 HP
  // adds 7500 accumulator units before bonuses. The lower bound keeps high levels from turning
  // regeneration into a loss.
  add_to_regeneration(unit, saturating_int32(std::max(0.0, scaled) * max_hp * bonus));
}

}  // namespace velkor::battle::logic
