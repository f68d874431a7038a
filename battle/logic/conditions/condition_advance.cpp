/*
 * Moves a unit's conditions on by one turn and gathers what ended in a result record. Every unit
 * goes through advance_condition_timers; for the player, advance_player_conditions wraps it with
 * the turn counters, the trap lifetimes and the detection timers. Results are appended or set but
 * not reset here, so the caller has to pass in a cleared record.
 */
#include "battle/logic/conditions/condition_advance.h"

#include <utility>

#include "battle/core/system.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/unit/player.h"
#include "data/passives/condition_map.h"
#include "data/sections/game_variables.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kHalvedAgeingCondition = 0x24000009;
constexpr std::uint32_t kPlayerTurnVariable = 32;

void count_down_trap_lifetimes(system_t& system, unit::advance_conditions_result_ex& result) {
  // A copy is walked because erase_serial alters the live list; its shared pointers also keep each
  // trap alive while it is handled.
  const std::vector<cell_index_t::entry_t> entries = system.lowers.entries;
  for (const cell_index_t::entry_t& entry : entries) {
    auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    if (trap == nullptr || trap->rem >= unit::kNoRemainingCount) continue;
    // A count of 3 becomes 2 and the trap goes on ticking; a count of 1 becomes 0 and the trap
    // expires this turn.
    if (--trap->rem > 0) {
      result.ticking_traps.push_back(entry.object);
      continue;
    }
    result.traps_expired = true;
    result.expired_traps.push_back(entry.object);
    system.lowers.erase_serial(trap->serial);
  }
  // The revision rises once however many traps expired, and steps over 0 when it wraps.
  if (result.traps_expired && ++system.floor_revision == 0) system.floor_revision = 1;
}

void count_down_detection_timers(combined_flags_t& flags, unit::advance_conditions_result_ex& result) {
  bool removed = false;
  for (auto at = flags.added.begin(); at != flags.added.end();) {
    // The first member of a timed detection entry is its turns left.
    if (--at->condition_id >= 0) {
      ++at;
      continue;
    }
    if (!result.timers_expired) {
      // The flags are collected before the first erase, so they cover timers that are still
      // running as well as the expired one. Later expiries in the same pass add nothing new.
      result.timers_expired = true;
      for (const combined_flags_t::added_t& timer : flags.added) result.expired_flags |= timer.flags;
    }
    at = flags.added.erase(at);
    removed = true;
  }
  // The combined flags need rebuilding only when an entry went.
  if (removed && flags.values) flags.update();
}

void advance_player_conditions(unit::player_unit_t& player, unit::advance_conditions_result_ex& result) {
  system_t* system = battle_of(player);
  // Read before the conditions age, so the whole turn is judged by the state it began with.
  const bool stopped = system != nullptr && system->conditions.stw != nullptr;
  advance_condition_timers(player, result);
  if (system != nullptr) {
    ++system->turn.condition_turns;
    if (stopped) ++system->turn.extra_turns;
  }
  // Adding as unsigned lets the counter wrap at the largest value, where signed addition would be
  // undefined.
  data::set_ivalue(
      kPlayerTurnVariable,
      static_cast<std::int32_t>(static_cast<std::uint32_t>(data::get_signed(kPlayerTurnVariable)) + 1u));
  logic::pc_t& controller = *player.get_pc();
  // Flips each turn while the passive is held and falls back to false as soon as it is not.
  controller.alternate_turn = holds_half_turn_passive(player) && !controller.alternate_turn;
  if (system == nullptr) return;
  if (!stopped) count_down_trap_lifetimes(*system, result);
  count_down_detection_timers(system->conditions, result);
}

}  // namespace

bool holds_half_turn_passive(const unit::unit_t& unit) {
  const auto of_value = [](const info::passiveinf_t& record) { return record.value_id >= 1; };
  return unit.each_passive(27, of_value) || unit.each_passive(28, of_value);
}

void advance_condition_timers(unit::unit_t& unit, unit::advance_conditions_result_t& result) {
  data::condition_map_t* conditions = unit.get_conditions_mut();
  if (conditions != nullptr && !conditions->empty()) {
    // Looked up before ageing, since this condition may itself end in the call below and should
    // still count for this turn.
    const bool halved = unit.has_condition(kHalvedAgeingCondition);
    const bool shared_kept = (unit.type & 0x02) != 0;
    const data::passive_counts_t rates = unit.collect_passives(56);
    std::vector<std::int32_t>* shared_ended = (unit.type & 0x01) != 0 ? &result.extra_ids : nullptr;
    data::condition_change_t change =
        data::expire_conditions(*conditions, rates, halved, shared_kept, shared_ended);
    result.changed = change.changed;
    result.changed_ids = std::move(change.ids_before);
  }
  // While the passive holds, the mark runs 0, 1, 0, 1; without it the mark is 0. This happens even
  // for a unit without conditions.
  std::int32_t& half_turn = unit.get_controller().mark;
  half_turn = holds_half_turn_passive(unit) && half_turn == 0 ? 1 : 0;
}

bool advance_conditions(unit::unit_t& unit, unit::advance_conditions_result_ex& result) {
  if (auto* player = dynamic_cast<unit::player_unit_t*>(&unit)) {
    advance_player_conditions(*player, result);
    return true;
  }
  advance_condition_timers(unit, result);
  return false;
}

}  // namespace velkor::battle::logic
