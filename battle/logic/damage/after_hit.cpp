/*
 * Applies what follows from a hit: conditions break, the victim strikes back, the attacker drains
 * TP or HP, and splits or reinforcements are noted. Each step checks its own preconditions, then
 * reads the numbers of the matching passives straight from their records by byte offset. Damage
 * and drains change values at once and write log lines only when there is an act. Splits and
 * reinforcements are merely recorded on the victim's entry here; no unit is created. Chances are
 * rolled on streams by purpose, so the number and order of rolls matter to later results.
 */
#include "battle/logic/damage/after_hit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "battle_records/bt_text.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/damage/damage.h"
#include "battle/logic/damage/hp_lines.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/passives/passive_source.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/actions/value_kinds.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

// Copying the bytes avoids alignment and aliasing trouble. The offset counts bytes from the start
// of the record, which must hold four more from there.
std::int32_t record_int(const info::passiveinf_t* record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, 4);
  return value;
}
float record_float(const info::passiveinf_t* record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, 4);
  return value;
}

// The first is spared when the caller's parameters ask for it, the second goes without a roll, and
// the third is taken from the hug partner, not the victim.
constexpr std::int32_t kGuardCondition = 0x24000002;
constexpr std::int32_t kBrokenOnHitCondition = 0x24000019;
constexpr std::int32_t kHeldInHugCondition = 0x24000007;

// Chance to summed count of the entries, in ascending chance order.
using break_chances_t = std::map<double, std::int64_t>;

// Up to count rolls of each chance in ascending order; true at the first success.
bool roll_break_chances(const break_chances_t& chances) {
  // Chances 0.1 with count 2 and 0.5 with count 1 give at most three rolls, 0.1 twice and then
  // 0.5. Stopping early also leaves the stream less advanced.
  for (const auto& [chance, count] : chances)
    for (std::int64_t roll = 0; roll < count; ++roll)
      if (roll_chance(rule_stream_t::condition_break, chance)) return true;
  return false;
}

// The chances lie side by side as floats, so category 0 reads offset 32, 1 reads 36 and 2 reads
// 40. The category must not be negative.
double break_chance_of(const info::passiveinf_t* record, std::int32_t category) {
  return record_float(record, 32 + 4 * static_cast<std::size_t>(category));
}

// Call this after the removal, because the unit's current conditions are passed as the state to
// compare with before.
void present_broken_conditions(act::action_t* act, unit::unit_t& unit,
                               const std::vector<std::int32_t>& before) {
  if (act != nullptr && rule_hooks().compose_change_log)
    rule_hooks().compose_change_log(*act, unit, before, unit.get_condition_ids(), 0);
}

bool counter_attacker_is_player(const unit::unit_t& unit) { return (side_byte_a(unit) & 0x01) != 0; }

}  // namespace

// The result and victim.changed speak of the victim alone; freeing the partner is not reported
// through either. The partner step runs even when the victim has no conditions.
bool break_conditions_on_damage(act::action_t* act, unit::unit_t& victim_unit, target_entry_t& victim,
                                const std::uint8_t* parameters) {
  const std::int32_t category = side_index(side_byte_b(victim_unit));
  const std::vector<std::int32_t> before = victim_unit.get_condition_ids();
  bool removed = false;
  if (!before.empty()) {
    std::map<std::int32_t, break_chances_t> by_condition;
    const bool keep_guard = (parameters[2] & 0x10) != 0;
    for (const auto& [passive, count] : victim_unit.collect_passives(55)) {
      const std::int32_t id = record_int(passive, 16);
      if (id == kGuardCondition && keep_guard) continue;
      // Passives with the same condition and chance add up their counts, so two of count 1 at 0.2
      // give two rolls at 0.2.
      by_condition[id][break_chance_of(passive, category)] += count;
    }
    // The loop walks the list taken beforehand, so removing conditions does not disturb it.
    for (std::int32_t id : before) {
      const auto found = by_condition.find(id);
      // The removal stands left of the || so that it still runs when an earlier condition has
      // already set removed.
      if (found != by_condition.end() && roll_break_chances(found->second))
        removed = victim_unit.remove_condition(id).changed || removed;
    }
    if (victim_unit.has_condition(kBrokenOnHitCondition))
      removed = victim_unit.remove_condition(kBrokenOnHitCondition).changed || removed;
  }
  if (removed) {
    victim.changed = 1;
    present_broken_conditions(act, victim_unit, before);
  }
  const std::shared_ptr<unit::unit_t> partner = unit::lock_hug_unit(victim_unit);
  if (partner && partner->has_passive(73)) {
    break_chances_t chances;
    // The passives are the partner's, but the category picking the chance is still the victim's.
    for (const auto& [passive, count] : partner->collect_passives(73))
      chances[break_chance_of(passive, category)] += count;
    if (roll_break_chances(chances)) {
      const std::vector<std::int32_t> partner_before = partner->get_condition_ids();
      if (partner->remove_condition(kHeldInHugCondition).changed)
        present_broken_conditions(act, *partner, partner_before);
    }
  }
  return removed;
}

// Answers a hit with the skills named by the victim's passives 46. It needs a record with bit 0 of
// byte 32 set and bit 1 of byte 33 clear, no lead on the action, and no floor object behind the
// use. Without an act the damage is still dealt, but nothing is logged and no condition is
// applied.
void counter_attack(action_t& action, target_entry_t& victim, target_entry_t& attacker, double amount) {
  if (!victim.unit || !attacker.unit || action.record == nullptr || action.lead != nullptr) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(action.record);
  if ((bytes[32] & 0x01) == 0 || (bytes[33] & 0x02) != 0) return;
  if (action.context != nullptr && action.context->floor_object_record != nullptr) return;
  unit::unit_t& attacker_unit = *attacker.unit;
  if (!counter_attacker_is_player(attacker_unit) && attacker_unit.ai && attacker_unit.ai->subdue_rank != 0)
    return;
  act::action_t* act = action.act;
  const std::int32_t attacker_race = unit::info_int(attacker_unit.info, 28);
  for (const auto& [passive, count] : victim.unit->collect_passives(46)) {
    const auto* entry = reinterpret_cast<const std::uint8_t*>(passive);
    const std::int32_t skill_id = record_int(passive, 16);
    const std::int32_t race = record_int(passive, 20);
    // A race of 0 matches any attacker. Byte 30 lets the passive answer a hit that did no damage;
    // otherwise the amount must be above 0.
    if ((race != 0 && race != attacker_race) || (entry[30] == 0 && !(amount > 0.0))) continue;
    const info::skillinf_t* skill = info::find_skillinf(skill_id);
    if (skill == nullptr) continue;
    const std::int32_t message = record_int(passive, 24);
    if (message != 0 && act != nullptr) {
      for (const unit::unit_t* named : {&attacker_unit, victim.unit.get()}) {
        bt_message_t text = get_bt_message(message, 0);
        unit::fill_unit_name(text, *named);
        append_show_log(*act, std::make_shared<const std::string>(to_narrow_text(text).c_str())).cancel =
            std::make_shared<bool>(true);
      }
    }
    // The effects are filed under the skill id with bit 0x800000 set, and one skill may have
    // several. Kind 2 deals damage and kind 4 applies a condition.
    for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | 0x800000)) {
      if (effect.effect_kind == 2) {
        passive_source_t source{nullptr, victim.unit.get()};
        damage_request_t request;
        request.target_hp = attacker.capped_hp();
        // The roles are swapped for the counter: the victim's entry attacks and the attacker's
        // entry is the target.
        request.attacker = &victim;
        request.source = &source;
        request.target = &attacker;
        request.record = &effect;
        double result = 0.0;
        bool counter_standard = false;
        compute_damage(result, counter_standard, request);
        // The old value must be read before set_value, since the log needs both. From 12 with a
        // result of 15, now is -3, the change is -15, and the act's user is marked dead.
        const double before = attacker.capped_hp();
        const double now = before - result;
        set_value(attacker, 23, now);
        if (act != nullptr) {
          record_hp_change(act->user, attacker, now, -result, before);
          if (now < 1.0) {
            act->user.dead = true;
            act->user.gone = 1;
          }
        }
        if (result > 0.0 && !counter_attacker_is_player(*victim.unit) && victim.unit->ai)
          victim.unit->ai->hit_flags |= static_cast<std::uint32_t>(attacker_unit.type);
        // This looks at the unit's raw hit points after the change, and byte 29 decides whether
        // the victim is credited.
        if (entry[29] != 0 && attacker_unit.get_raw_hp() < 1.0) attacker.killer = victim.unit;
        // Byte 28 asks for a damage line. Without it the effect is finished here, its damage
        // already dealt.
        if (entry[28] == 0 || act == nullptr || !act->user.hp.set) continue;
        const double shown = shown_hp_change(act->user.hp);
        std::int32_t motion;
        std::memcpy(&motion, reinterpret_cast<const std::uint8_t*>(skill) + 8, 4);
        std::string line;
        // The line with the skill's name needs a motion whose top byte is not 0x23, a non-empty
        // skill text and a change that is not a gain. Anything else gets the plain number line.
        if (motion != 0 && (static_cast<std::uint32_t>(motion) >> 24) != 0x23 &&
            !get_bt_text(1, skill_id).empty() && shown <= 0.0) {
          bt_message_t text = get_bt_message(168, 0);
          unit::fill_unit_name(text, attacker_unit);
          // Limiting the number first matters because converting a double beyond the int32 range
          // is undefined.
          fill_num(text, static_cast<std::int32_t>(std::min(std::abs(shown), 2147483647.0)));
          fill_skill_name(text, skill_id);
          line = to_narrow_text(text).c_str();
        } else {
          line = hp_number_line(attacker_unit, shown, false);
        }
        append_show_log(*act, std::make_shared<const std::string>(std::move(line)));
      } else if (effect.effect_kind == 4 && act != nullptr) {
        condition_t condition(act, &victim, action.touched, action.context, &effect, nullptr);
        condition.apply(act->user, attacker);
      }
    }
  }
}

void drain_tp_on_hit(const action_t& action, act::subject_t& snapshot, target_entry_t& attacker,
                     target_entry_t& victim, const passive_source_t& source, double amount) {
  if (!attacker.unit || !victim.unit || action.record == nullptr) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(action.record);
  const bool category_2 = (unit::info_byte(attacker.unit->info, 72) & 0x40) != 0;
  // Which bit of the record counts depends on the attacker: 0x02 when bit 0x40 of its info byte 72
  // is set, else 0x01.
  const bool eligible = (bytes[32] & (category_2 ? 0x02 : 0x01)) != 0;
  const bool trap = action.context != nullptr && action.context->floor_object_record != nullptr;
  if (!eligible || trap || !(amount > 0.0) || attacker.unit == victim.unit || !has_unit_passive(source, 53) ||
      victim.unit->has_passive(142) || (side_byte_a(*victim.unit) & 0x01) == 0)
    return;
  // Each count rolls separately and adds the full amount: a record worth 3 with count 2 drains 0,
  // 3 or 6. The 64-bit sum cannot wrap before it is limited below.
  std::int64_t drained = 0;
  for (const auto& [passive, count] : count_unit_passives(source, 53))
    for (std::int32_t roll = 0; roll < count; ++roll)
      if (roll_chance(rule_stream_t::drain, record_float(passive, 32))) drained += record_int(passive, 16);
  if (drained < 1) return;
  const std::int32_t d = static_cast<std::int32_t>(std::min<std::int64_t>(drained, 0x7fffffff));
  const std::int32_t old = std::clamp(unit::get_player_tp(), 0, std::max(0, unit::get_player_max_tp()));
  // The result may fall below 0: 5 less 8 gives -3, and both the setter and the change record
  // receive that number.
  const std::int32_t now =
      static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{old} - d, INT32_MIN));
  unit::set_player_tp(now);
  change_value(snapshot, victim, 25, now, -static_cast<double>(d), old, false);
  if (action.act != nullptr) {
    bt_message_t text = get_bt_message(11, 0);
    unit::fill_unit_name(text, *victim.unit);
    fill_num(text, d);
    fill_col_text(text, L"[]");
    append_show_log(*action.act, std::make_shared<const std::string>(to_narrow_text(text).c_str()));
  }
  if (snapshot.info != nullptr && (unit::info_byte(snapshot.info, 70) & 0x20) != 0) {
    // Cue 34 marks the drop below 1, cue 33 the entry into 11 to 20 or 1 to 10 from above. Going
    // from 25 to 15 or to 5 adds one cue 33; going from 15 to 12 adds none.
    if (now < 1 && old >= 1) snapshot.cues.push_back(34);
    else if ((now >= 1 && now <= 10 && old >= 11) || (now >= 11 && now <= 20 && old >= 21))
      snapshot.cues.push_back(33);
  }
}

void drain_hp_on_hit(const action_t& action, target_entry_t& attacker, target_entry_t& victim, bool standard,
                     const passive_source_t& source, bool scaled_chance, double amount) {
  if (!attacker.unit || !victim.unit || action.record == nullptr) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(action.record);
  const bool category_2 = (unit::info_byte(attacker.unit->info, 72) & 0x40) != 0;
  const bool eligible = (bytes[32] & (category_2 ? 0x02 : 0x01)) != 0;
  const bool trap = action.context != nullptr && action.context->floor_object_record != nullptr;
  if (!eligible || trap || attacker.unit->get_raw_hp() < 1.0 ||
      (unit::info_byte(victim.unit->info, 70) & 0x02) != 0 || !(amount > 0.0) ||
      attacker.unit == victim.unit || !has_unit_passive(source, 19))
    return;
  // A non-standard hit takes one extra value from the drain stream and ignores it. Dropping the
  // draw would shift the drain rolls that follow.
  if (!standard) draw_real(rule_stream_t::drain);
  const std::uint8_t byte_b = side_byte_b(*victim.unit);
  // Bit 0x04 goes before the usual side index and picks column 2, the chance at offset 40.
  const std::int32_t c = (byte_b & 0x04) != 0 ? 2 : side_index(byte_b);
  double h = 0.0;
  for (const auto& [passive, count] : count_unit_passives(source, 19)) {
    // A non-zero number at offset 16 limits the passive to standard hits.
    if (record_int(passive, 16) != 0 && !standard) continue;
    double p = record_float(passive, 32 + 4 * static_cast<std::size_t>(c));
    // Offset 24 holds a percentage: a chance of 0.5 with 40 there becomes 0.2.
    if (scaled_chance) p = p * record_int(passive, 24) / 100.0;
    // Each record rolls once, whatever its count, and adds its percentage of the damage: 15
    // percent of 90 is 13.5.
    if (roll_chance(rule_stream_t::drain, p)) h += record_int(passive, 20) * amount / 100.0;
  }
  if (!(h > 0.0)) return;
  // The sum is rounded once, after adding up: 13.5 heals 13, and 0.4 still heals 1.
  h = std::max(std::floor(h), 1.0);
  const double before = attacker.capped_hp();
  const double after = before + h;
  set_value(attacker, 23, after);
  if (action.act == nullptr) return;
  change_value(action.act->user, attacker, 23, after, h, before, false);
  bt_message_t text = get_bt_message(16, 0);
  unit::fill_unit_name(text, *attacker.unit);
  fill_num(text, static_cast<std::int32_t>(std::min(h, 2147483647.0)));
  fill_col_text(text, L"[]");
  append_show_log(*action.act, std::make_shared<const std::string>(to_narrow_text(text).c_str()));
}

// Null until a split has been queued; the entry keeps ownership, so the pointer must not outlive
// its record.
split_record_t* split_record_of(const target_entry_t& entry) {
  return entry.split_record.get();
}
reinforcement_record_t* reinforcement_record_of(const target_entry_t& entry) {
  return entry.reinforcement_record.get();
}

void queue_split(const action_t& action, target_entry_t& victim, double amount) {
  // Written as a negated comparison, the test also turns away an amount that is not a number.
  if (!(amount > 0.0) || !victim.unit || action.record == nullptr) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(action.record);
  const bool eligible = (bytes[32] & 0x01) != 0 || (bytes[84] & 0x80) != 0 || (bytes[80] & 0x40) != 0;
  const unit::unit_t& unit = *victim.unit;
  if (!eligible || unit.get_raw_hp() < 1.0 || !unit.has_passive(49)) return;
  if ((side_byte_b(unit) & 0x04) != 0 || (side_byte_a(unit) & 0x0C) != 0) return;
  // The share of hit points left since the snapshot; a snapshot of 0 or less counts as nothing
  // left.
  const double ratio =
      victim.hp_snapshot > 0.0 ? std::max(0.0, victim.capped_hp() / victim.hp_snapshot) : 0.0;
  for (const auto& [passive, count] : unit.collect_passives(49)) {
    const double threshold = record_float(passive, 32);
    const info::unitinf_t* info = info::find_unitinf(record_int(passive, 16));
    // The first passive whose threshold lies above the ratio and whose unit exists wins. As the
    // ratio is at least 0, a passing threshold is positive and can be divided by.
    if (!(threshold > ratio) || info == nullptr) continue;
    if (!victim.split_record) victim.split_record = std::make_shared<split_record_t>();
    split_record_t& record = *split_record_of(victim);
    // The same unit goes in twice, one entry for each half. With a ratio of 0.25 and a threshold
    // of 0.5 the share is 0.5, and it stays below 1.
    record.units.push_back(info);
    record.units.push_back(info);
    record.share = ratio / threshold;
    record.passive = passive;
    return;
  }
}

void queue_reinforcements(const action_t& action, target_entry_t& victim, double amount) {
  if (!(amount > 0.0) || !victim.unit || action.user == nullptr || !action.user->unit) return;
  const unit::unit_t& unit = *victim.unit;
  if ((side_byte_a(*action.user->unit) & 0x01) == 0 || unit.get_raw_hp() < 1.0 || !unit.has_passive(48) ||
      (side_byte_a(unit) & 0x01) != 0 || !unit.ai)
    return;
  ai_t& controller = *unit.ai;
  const std::int32_t n = controller.attack_streak;
  for (const auto& [passive, count] : unit.collect_passives(48)) {
    const std::int32_t minimum = record_int(passive, 28);
    if (n < minimum) continue;
    const double full = record_float(passive, 32);
    // Equal bounds would divide by zero, so they count as full. With minimum 2, full 6 and a
    // streak of 4, t is 0.5, and chances of 0.1 and 0.5 give p = 0.3. Beyond full, t exceeds 1 and
    // p moves past the second chance.
    const double t = full == minimum ? 1.0 : (n - minimum) / (full - minimum);
    const double first = record_float(passive, 36);
    const double second = record_float(passive, 40);
    const double p = first == second ? first : first + (second - first) * t;
    if (!roll_chance(rule_stream_t::reinforcement, p)) continue;
    if (!victim.reinforcement_record)
      victim.reinforcement_record = std::make_shared<reinforcement_record_t>();
    reinforcement_record_t& record = *reinforcement_record_of(victim);
    // Up to three units are named; ids without a record are skipped.
    for (std::size_t offset : {16u, 20u, 24u})
      if (const info::unitinf_t* info = info::find_unitinf(record_int(passive, offset)))
        record.units.push_back(info);
    if (!record.units.empty()) {
      // The streak starts over only once a reinforcement is really queued, so a lost roll keeps
      // it.
      controller.attack_streak = 0;
      return;
    }
    // An empty record is dropped before the next passive is tried, so a queued record always names
    // at least one unit.
    victim.reinforcement_record.reset();
  }
}

}  // namespace velkor::battle::logic
