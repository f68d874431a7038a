/*
 * Cures and copies conditions on battle units, hands passive reactions to the order builder, and
 * rates skills against a possible target. A cure takes one of two routes, chosen by the record's
 * second and third parameters: with both zero, apply cures the single target; otherwise
 * after_compute walks every unit of the world. Both routes end in cure, which removes, marks and
 * logs the change. The rating functions take their units as const and repeat part of the actions'
 * own tests, so a change to a rule here usually touches both places.
 */
#include "battle/logic/conditions/reactions.h"

#include <algorithm>
#include <cstring>

#include "battle/core/system.h"
#include "battle/logic/context/condition_flags.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/actions/rule_hooks.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

// An entry whose condition record has bit 6 of byte 50 may be cured.
bool is_curable_entry(const data::condition_entry_t& entry) {
  return entry.record != nullptr && (entry.record->flags_50 & 0x40) != 0;
}

// Returns a sorted copy of the ids, each once. Callers can therefore remove conditions while
// looping over the result, which would not be possible while walking the unit's own map. A unit
// without a table gives an empty list.
std::vector<std::int32_t> curable_ids(const unit::unit_t& unit) {
  std::vector<std::int32_t> ids;
  if (const data::condition_map_t* table = unit.get_conditions())
    for (const auto& [kind, entry] : *table)
      if (is_curable_entry(entry)) ids.push_back(entry.condition_id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

bool player_side(const unit::unit_t& unit) { return side_byte_a(unit) != 0; }
// HP is fractional, so a unit with 0.5 HP left already counts as down here.
bool live_and_not_immune(const unit::unit_t& unit) {
  return unit.get_raw_hp() >= 1.0 && !condition_flags::record_immune(unit.info);
}

}  // namespace

// Clears the changed mark before anything else, even for an entry without a unit. A caller that
// has just set the mark, as cure does, finds it 0 again afterwards.
void passive_reaction(target_entry_t& target) {
  target.changed = 0;
  if (!target.unit) return;
  const std::vector<std::int32_t> passive32 = target.unit->get_passive32_ids();
  std::vector<std::int32_t> passive95;
  for (const unit::extra_skill_t& skill : target.unit->get_passive95_skills()) passive95.push_back(skill.skill_id);
  // The hook is optional: with none installed, the collected ids are dropped and only the cleared
  // mark remains.
  if (rule_hooks().compose_reaction_orders)
    rule_hooks().compose_reaction_orders(target.unit->serial, passive32, passive95);
}

bool has_condition_or_curable(const unit::unit_t& unit, std::int32_t condition_id) {
  if (condition_id == condition_flags::kWildcard) return !curable_ids(unit).empty();
  return unit.has_condition(condition_id);
}

// Requires target.unit to be set; both callers check it first. Returns whether at least one
// condition really went away, and leaves the entry untouched if none did.
bool refresh_t::cure(target_entry_t& target, bool react) {
  unit::unit_t& unit = *target.unit;
  // Taken before the removal, because the change log compares the ids held before with those held
  // after.
  const std::vector<std::int32_t> before = unit.get_condition_ids();
  const std::int32_t id = record->params[0];
  bool removed = false;
  if (id == condition_flags::kWildcard) {
    // The removal stands left of the || on purpose: with the operands swapped, the first success
    // would short-circuit the rest and leave the other curable conditions in place.
    for (std::int32_t curable : curable_ids(unit)) removed = unit.remove_condition(curable).changed || removed;
  } else {
    removed = unit.remove_condition(id).changed;
  }
  if (!removed) return false;
  target.changed = 1;
  if (rule_hooks().compose_change_log && act != nullptr)
    rule_hooks().compose_change_log(*act, unit, before, unit.get_condition_ids(), 0);
  if (react) passive_reaction(target);
  return true;
}

// Handles only the single-target form and leaves records with a side parameter to after_compute.
// Once the checks pass it returns true even if the unit held nothing to cure.
bool refresh_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (record->params[1] != 0 || record->params[2] != 0 || subject.hit_level <= 1 || !target.unit ||
      !live_and_not_immune(*target.unit))
    return false;
  cure(target, false);
  return true;
}

void refresh_t::after_compute(const targets_t& targets, std::int32_t) {
  const std::int32_t ally = record->params[1];
  const std::int32_t other = record->params[2];
  if ((ally == 0 && other == 0) || world == nullptr || user == nullptr || !user->unit) return;
  // True when exactly one of the two sides is named. With both named, no side test is made and
  // every unit qualifies.
  const bool selective = (ally != 0) != (other != 0);
  // Copied first: a cure may end units, and the walk must not follow the map while it changes.
  std::vector<std::shared_ptr<unit::unit_t>> units;
  for (const auto& [serial, unit] : world->units)
    if (unit) units.push_back(unit);
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    if (!live_and_not_immune(*unit) || !has_condition_or_curable(*unit, record->params[0])) continue;
    // With ally 1 and other 0, a unit on the user's side passes, while one on the opposite side
    // meets other == 0 and is skipped.
    if (selective && ((player_side(*unit) == player_side(*user->unit)) ? ally == 0 : other == 0)) continue;
    // An existing entry is reused, from the given targets first and then from the use's list, so
    // that a unit already taking part does not get a second record.
    target_entry_t* entry = nullptr;
    for (target_entry_t* candidate : targets)
      if (candidate->unit == unit) entry = candidate;
    if (entry == nullptr && use_targets != nullptr)
      for (target_entry_t* candidate : *use_targets)
        if (candidate->unit == unit) entry = candidate;
    if (entry == nullptr) {
      // made_entries owns the new entry while use_targets receives a bare pointer, so this action
      // must outlive every reader of that list. Holding entries by unique_ptr keeps their
      // addresses fixed when the vector grows.
      made_entries.push_back(std::make_unique<target_entry_t>(unit));
      entry = made_entries.back().get();
      if (use_targets != nullptr) use_targets->push_back(entry);
    }
    cure(*entry, true);
  }
}

// Copies from the user to the target, never onto the user itself, and not at all when the context
// carries a floor object record. A true result means the copy was tried, not that a condition was
// gained.
bool copy_conditions_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level <= 1 || !target.unit || !live_and_not_immune(*target.unit) || user == nullptr ||
      target.unit == user->unit || (context != nullptr && context->floor_object_record != nullptr))
    return false;
  const bool across = player_side(*target.unit) != player_side(*user->unit);
  const std::vector<std::int32_t> before = target.unit->get_condition_ids();
  // Exactly one of the two switches is true: the first for units on the same side, the second for
  // units on opposite sides.
  const data::condition_change_t change = target.unit->copy_conditions(*user->unit, !across, across);
  if (change.changed) {
    const std::vector<std::int32_t> after = target.unit->get_condition_ids();
    for (std::int32_t id : after) {
      // Only gained conditions are logged. With 3 and 5 before and 3, 5 and 8 after, just 8 gets a
      // line.
      if (std::find(before.begin(), before.end(), id) != before.end()) continue;
      if (info::find_conditioninf(id) != nullptr) log_condition_change(subject, target, id, before, true);
    }
  }
  return true;
}

// A nonzero first parameter makes the user react as well, after the target.
bool balloon_t::apply(act::subject_t&, target_entry_t& target) {
  passive_reaction(target);
  if (record->params[0] != 0 && user != nullptr) passive_reaction(*user);
  return true;
}

std::int32_t condition_suitability(const unit::unit_t& user, const unit::unit_t& target,
                                   const info::skillinf_t& record) {
  const info::conditioninf_t* condition = info::find_conditioninf(record.params[0]);
  if (condition == nullptr || side_byte_b(target) != 0) return 2;
  // A companion's 0x24000002 on an enemy waits for the battle's follower lookup.
  if (target.has_condition(condition->id)) return 2;
  // Resistance is weighed only between units of one side; against the other side the skill stays
  // suitable whatever the target resists. The walk's answer decides, and the running sum serves
  // the callback alone.
  if (player_side(user) == player_side(target)) {
    const std::int32_t side = condition_side(target, *condition);
    double resistance = 0.0;
    if (target.each_passive(3, [&](const info::passiveinf_t& entry) {
          return add_condition_resistance(entry, *condition, side, resistance);
        }))
      return 2;
  }
  return 0;
}

std::int32_t cure_suitability(const unit::unit_t&, const unit::unit_t& target, const info::skillinf_t& record) {
  // The floor-wide forms are never rated suitable, since they do not depend on the single target
  // judged here.
  if (record.params[1] != 0 || record.params[2] != 0 || side_byte_b(target) != 0) return 2;
  return has_condition_or_curable(target, record.params[0]) ? 0 : 2;
}

std::int32_t copy_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t&) {
  const bool across = player_side(user) != player_side(target);
  const data::condition_map_t* table = user.get_conditions();
  if (table == nullptr) return 2;
  for (const auto& [kind, entry] : *table) {
    // A condition the target already holds gives no reason to copy; one missing condition that may
    // be copied in this direction is enough for 0.
    if (entry.record == nullptr || target.has_condition(entry.condition_id)) continue;
    if (across ? condition_flags::copy_across_sides(*entry.record) : condition_flags::copy_within_side(*entry.record))
      return 0;
  }
  return 2;
}

std::int32_t attack_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record) {
  // Views the first parameter as bytes, so params[2] below is its third byte in memory and not the
  // record's third parameter.
  const auto* params = reinterpret_cast<const std::uint8_t*>(&record.params[0]);
  if ((user.type & 0x02) != 0 && (params[2] & 0x08) == 0 && target.has_condition(0x24000002)) return 1;
  const bool holds_hug = user.hug && get_hug_partner(*user.hug) != nullptr;
  // Either flag bit is enough, but only while the user's hug still has a partner.
  if (((record.flags_84 & 0x80) != 0 || (record.flags_84 & 0x40) != 0) && holds_hug) return 1;
  return 0;
}

}  // namespace velkor::battle::logic
