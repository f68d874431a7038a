/*
 * Turns an effect record, an attacker and a target into a damage number. compute_damage runs
 * numbered steps in a fixed order: base value, critical or strong roll, defence, two summed rates,
 * bonuses, difficulty, then rounding and protections. The helpers above it decode the record,
 * tally passives by key and make the rolls. Besides the amount it writes the critical flag and hit
 * level to the subject, may give the passive source an item's table, and may queue log lines on
 * the target. The rolls draw from named random streams, so the number and order of draws are part
 * of the behaviour.
 */
#include "battle/logic/damage/damage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/passives/passive_tally.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/actions/value_kinds.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle_records/bt_text.h"
#include "battle/unit/properties.h"
#include "data/items/item_list.h"
#include "data/items/item_passives.h"
#include "data/items/item_values.h"
#include "data/party/status_growth.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

// The wildcard in a passive's key fields; in a signed 32-bit key it is the lowest value.
constexpr std::int32_t kAnyKey = static_cast<std::int32_t>(0x80000000u);
// The race a target with passive 30 counts as while the first rate is summed.
constexpr std::int32_t kRaceWithPassive30 = 0x28000001;

// The attack's parameter block of an effect record, read by byte offset.
struct attack_fields_t {
  // Fields are copied out by byte offset, and the three percents are read as signed bytes. The
  // result is a copy, so it does not depend on the record afterwards.
  explicit attack_fields_t(const info::skillinf_t& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    std::memcpy(&skill_id, bytes, 4);
    flags_a = bytes[32];
    flags_b = bytes[33];
    flags_c = bytes[34];
    flags_d = bytes[35];
    std::memcpy(&named_race, bytes + 36, 4);
    strong_percent = static_cast<std::int8_t>(bytes[40]);
    miss_percent = static_cast<std::int8_t>(bytes[41]);
    critical_percent = static_cast<std::int8_t>(bytes[42]);
    std::memcpy(&multiplier, bytes + 52, 4);
    std::memcpy(&addend, bytes + 56, 4);
    std::memcpy(&power, bytes + 60, 4);
    std::memcpy(&attribute, bytes + 68, 4);
    standard = (bytes[84] & 0x80) != 0;
    category_key_1 = (bytes[85] & 0x0C) == 0x0C;
  }
  std::int32_t skill_id;
  std::uint8_t flags_a, flags_b, flags_c, flags_d;
  std::int32_t named_race;
  std::int32_t strong_percent, miss_percent, critical_percent;
  float multiplier, addend, power;
  std::int32_t attribute;
  bool standard;
  bool category_key_1;
};

std::int32_t passive_int(const info::passiveinf_t* record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, 4);
  return value;
}
float passive_float(const info::passiveinf_t* record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, 4);
  return value;
}
std::int32_t key_of(const info::passiveinf_t* record) { return passive_int(record, 16); }
std::int32_t second_key_of(const info::passiveinf_t* record) { return passive_int(record, 20); }
// The per-category value of a passive: the float at 32 + 4c.
double category_value(const info::passiveinf_t* record, std::int32_t c) {
  // A category outside 0 to 2 is clamped, so 5 reads the float at offset 40. Offset 36 is category
  // 1 here, while other passive kinds use that same float as a plain rate.
  return passive_float(record, 32 + 4 * static_cast<std::size_t>(std::clamp(c, 0, 2)));
}

std::uint8_t byte_a(const target_entry_t& entry) { return entry.unit ? side_byte_a(*entry.unit) : 0; }
std::uint8_t byte_b(const target_entry_t& entry) { return entry.unit ? side_byte_b(*entry.unit) : 0; }
std::int32_t race_of(const target_entry_t& entry) {
  return entry.unit ? unit::info_int(entry.unit->info, 28) : 0;
}
bool is_category_2_unit(const target_entry_t& entry) {
  return entry.unit && (unit::info_byte(entry.unit->info, 72) & 0x40) != 0;
}
bool has_passive(const target_entry_t& entry, std::int32_t kind) {
  return entry.unit && entry.unit->has_passive(kind);
}
passive_tally_t passives_of(const target_entry_t& entry, std::int32_t kind) {
  return entry.unit ? tally_unit_passives(*entry.unit, kind) : passive_tally_t{};
}

bool has_condition_flag(const target_entry_t& entry, bool byte_51, std::uint8_t bit) {
  if (!entry.unit) return false;
  for (std::int32_t id : entry.unit->get_condition_ids()) {
    const info::conditioninf_t* record = info::find_conditioninf(id);
    if (record != nullptr && ((byte_51 ? record->flags_51 : record->flags_50) & bit) != 0) return true;
  }
  return false;
}

// Steps 9a and the target's passive 72: each entry keyed by a held condition (or, with the
// wildcard, by any condition flagged at byte 50 bit 3) adds its value for the target's kind once.
double condition_rate(const passive_tally_t& entries, const target_entry_t& holder, std::int32_t kind) {
  // The entry's count is not used, and several matching conditions still add its value once. The
  // holder must have a unit, which the callers check first.
  double sum = 0.0;
  for (const auto& [record, count] : entries) {
    const std::int32_t key = key_of(record);
    if ((key == kAnyKey && has_condition_flag(holder, false, 0x08)) || holder.unit->has_condition(key))
      sum += category_value(record, kind);
  }
  return sum;
}

// The most negative and the largest non-negative value at 36 of the entries of the use's
// skill that match its category, summed.
double low_high_rate(const passive_tally_t& entries, const attack_fields_t& fields) {
  // Only the extremes count: -0.2, -0.5, 0.1 and 0.3 give -0.5 + 0.3 = -0.2. The entry's count
  // plays no part, unlike in low_high_counted.
  double low = 0.0, high = 0.0;
  for (const auto& [record, count] : entries) {
    const std::int32_t second = second_key_of(record);
    if (second != kAnyKey && second != fields.skill_id) continue;
    const std::int32_t key = key_of(record);
    const bool fits = (key == 1 && (fields.flags_a & 0x01) != 0) || (key == 3 && (fields.flags_a & 0x02) != 0);
    if (!fits) continue;
    const double value = passive_float(record, 36);
    if (value < 0.0) low = std::min(low, value);
    else high = std::max(high, value);
  }
  return low + high;
}

// The percent chance of a and c against the record's three percents.
double percent_chance(std::int32_t own, std::int32_t strong, std::int32_t miss, std::int32_t critical) {
  // When the three percents reach 100, the chance is the share among the results that are not
  // misses, since the miss test has been passed by then. Strong 30, miss 50 and critical 20 give
  // 30 / 50 = 0.6 for strong and 0.4 for critical. Below a total of 100 the percent is used as it
  // stands. DBL_MIN keeps the divisor above zero.
  const std::int32_t other = own == critical ? strong : critical;
  if (strong + miss + critical >= 100) return own / std::max(DBL_MIN, static_cast<double>(own + other));
  return own / 100.0;
}

bool attacker_eligible(const target_entry_t& attacker, const attack_fields_t& fields) {
  // A category 2 attacker needs flags A bit 1, others need bit 0. Without it most of the
  // attacker's passive bonuses to the rolls and rates are left out.
  return (fields.flags_a & (is_category_2_unit(attacker) ? 0x02 : 0x01)) != 0;
}

std::int32_t category_of(const target_entry_t& target) { return side_index(byte_b(target)); }

// The first rule that applies decides alone: the named race, then the record's own percent, then
// the configured chance, and only then the attacker's passives. The target's passive 80 blocks
// passive 20 but none of the rules before it.
bool critical_roll(const damage_request_t& request, const attack_fields_t& fields, bool eligible) {
  const target_entry_t& target = *request.target;
  const std::int32_t race = race_of(target);
  if ((fields.flags_b & 0x01) != 0 && race != 0 && race == fields.named_race) return true;
  if (fields.critical_percent != 0)
    return roll_chance(rule_stream_t::critical, percent_chance(fields.critical_percent, fields.strong_percent,
                                                               fields.miss_percent, fields.critical_percent));
  if ((fields.flags_b & 0x80) != 0) return roll_chance(rule_stream_t::critical, get_config_real(63, 0.0));
  if (!eligible) return false;
  const passive_source_t& source = *request.source;
  if (race != 0) {
    for (const auto& [record, count] : tally_source_passives(source, 71))
      if (key_of(record) == race) return true;
  }
  if (!has_unit_passive(source, 20) || has_passive(target, 80)) return false;
  // The drawn value is not used; the draw only moves the stream on. Removing it would shift the
  // critical draws that follow.
  if (!fields.standard) draw_real(rule_stream_t::critical);
  const double factor = request.scaled_chance ? static_cast<double>(get_config_float(64, 1.0f)) : 1.0;
  const std::int32_t c = category_of(target);
  for (const auto& [record, count] : tally_source_passives(source, 20)) {
    const double p = category_value(record, c) * factor;
    if (!(p > 0.0)) continue;
    // Each copy of the passive rolls on its own, so three copies at 0.1 give 1 - 0.9 x 0.9 x 0.9 =
    // 0.271, not 0.3.
    for (std::int32_t roll = 0; roll < count; ++roll)
      if (roll_chance(rule_stream_t::critical, p)) return true;
  }
  return false;
}

// The chance comes from the record's percent when it has one, otherwise from the best passive 21
// entry of an eligible attacker. A follow-up with a lead record needs passive 129 to be strong at
// all.
bool strong_hit_roll(const target_entry_t& attacker, const target_entry_t& target, const info::skillinf_t& record,
                     bool has_lead, bool standard) {
  const attack_fields_t fields(record);
  if (has_lead && !has_passive(attacker, 129)) return false;
  const bool eligible = attacker_eligible(attacker, fields);
  double p = 0.0;
  if (fields.strong_percent != 0) {
    p = percent_chance(fields.strong_percent, fields.strong_percent, fields.miss_percent, fields.critical_percent);
  } else if (eligible) {
    const bool mutated = (byte_b(target) & 0x04) != 0 || (byte_a(target) & 0x0C) != 0;
    for (const auto& [entry, count] : passives_of(attacker, 21)) {
      // An entry with a nonzero key helps standard attacks only.
      if (key_of(entry) != 0 && !standard) continue;
      double value;
      // Against such a target the chance comes from the second key in ten-thousandths, so 2500
      // means 0.25. The wildcard is no number here and is skipped.
      if (mutated) {
        const std::int32_t second = second_key_of(entry);
        if (second == kAnyKey) continue;
        value = second / 10000.0;
      } else {
        value = category_value(entry, target.kind);
      }
      p = std::max(p, value);
    }
  }
  // The lowest of the target's caps holds: 0.4 with caps of 0.25 and 0.1 becomes 0.1. A NaN cap is
  // ignored.
  if (p > 0.0 && has_passive(target, 83)) {
    for (const auto& [entry, count] : passives_of(target, 83)) {
      const double cap = passive_float(entry, 32);
      if (!std::isnan(cap)) p = std::min(p, cap);
    }
  }
  // An ineligible attacker without a chance leaves before the stream is touched. An eligible one
  // goes on even at 0, so the unused draw below still happens for a non-standard attack.
  if (!eligible && !(p > 0.0)) return false;
  if (!standard) draw_real(rule_stream_t::strong_hit);
  return roll_chance(rule_stream_t::strong_hit, p);
}

// The last entry in order of a category-bonus kind: D x (1 + value 36) + value 32.
bool category_bonus(double& amount, const passive_tally_t& entries, bool key_1_allowed) {
  // Entries do not add up; the last one that is allowed wins. With 0.5 at offset 36 and 10 at
  // offset 32, an amount of 100 becomes 160. The amount stays as it was when no entry fits.
  const info::passiveinf_t* last = nullptr;
  for (const auto& [record, count] : entries)
    if (key_of(record) != 1 || key_1_allowed) last = record;
  if (last == nullptr) return false;
  amount = amount * (1.0 + passive_float(last, 36)) + passive_float(last, 32);
  return true;
}

bool player_side(const target_entry_t& entry) { return byte_a(entry) != 0; }

// The unit's controller counter, without making a controller it does not have yet.
std::int32_t controller_counter(const target_entry_t& entry) {
  const unit::unit_t* unit = entry.unit.get();
  if (unit == nullptr) return 0;
  if ((unit->type & 0x01) != 0) return unit->pc ? unit->pc->sense_turns : 0;
  if (unit->ai) return unit->ai->sense_turns;
  return unit->log ? unit->log->sense_turns : 0;
}

// The most negative and the largest non-negative count x value at an offset, summed.
double low_high_counted(const passive_tally_t& entries, std::size_t offset) {
  // Here the count multiplies the value before the extremes are picked: two copies of 0.1 give 0.2
  // and beat a single 0.15.
  double low = 0.0, high = 0.0;
  for (const auto& [record, count] : entries) {
    const double value = count * passive_float(record, offset);
    if (value < 0.0) low = std::min(low, value);
    else high = std::max(high, value);
  }
  return low + high;
}

std::int32_t trap_level(const target_entry_t& attacker) {
  system_t* world = attacker.unit && attacker.unit->owner ? attacker.unit->owner : current_system();
  const info::floorinf_t* floor = world && world->floor_state ? world->floor_state->floor : nullptr;
  return std::max(1, floor != nullptr ? floor->level : 0);
}

// For each passive-67 entry of the race on the player's worn equipment: a line naming the item
// and the target.
void queue_immunity_lines(target_entry_t& target, std::int32_t race) {
  // The table is built item by item so that the line can name the piece that carries the passive.
  // The lines wait on the target until apply_damage writes them out.
  const std::int32_t player_race = data::get_signed(0);
  for (const data::item_t& item : data::bag().records()) {
    if (!item.is_equipment() || item.wearer == 0 || item.wearer != player_race || !target.unit) continue;
    const data::passive_table_t table = data::build_passives(item, player_race, true);
    for (const auto& [record, count] : data::sum_passive_counts(67, table)) {
      if (key_of(record) != race) continue;
      bt_message_t text = get_bt_message(172, 0);
      fill_id_name(text, item.id);
      unit::fill_unit_name(text, *target.unit);
      target.pending_lines.emplace_back(to_narrow_text(text).c_str());
    }
  }
}

}  // namespace

// The magnitude is cut, not rounded, so 3.7 gives 3 and -3.7 gives -3. As fabs is never negative,
// a conversion result of INT32_MIN cannot be a real magnitude and is read as 2147483648.
double round_toward_zero(double amount) {
  const std::int32_t whole = truncate_to_int32(std::fabs(amount));
  const double magnitude = whole == INT32_MIN ? 2147483648.0 : static_cast<double>(whole);
  return amount < 0.0 ? -magnitude : magnitude;
}

// A chance of 0 or less, or NaN, fails without a draw from the general stream.
bool roll_chance(double p) {
  if (!(p > 0.0)) return false;
  return roll_chance(rule_stream_t::general, p);
}

bool special_hit_test(const action_t& action, const target_entry_t& target, bool standard) {
  if (action.user == nullptr || action.record == nullptr) return false;
  if (action.context != nullptr && action.context->floor_object_record != nullptr) return false;
  return strong_hit_roll(*action.user, target, *action.record, action.lead != nullptr, standard);
}

// Resistances with a positive second key are weakened by those with a negative one. Take 0.4 of
// the first and 0.1 of the second: b is 0.1 + 0.4 x 0.9 = 0.46. With 0.2 from the attacker's
// passive 4, an amount of 100 becomes 100 x (1 + 0.2 - 0.46) = 74.
double apply_attribute_modifier(double amount, std::int32_t attribute, const passive_source_t& source,
                                const target_entry_t& target, bool own_rates) {
  const std::int32_t c = category_of(target);
  double a = 0.0, b = 0.0, lows = 0.0;
  for (const auto& [record, count] : passives_of(target, 5)) {
    const std::int32_t key = key_of(record);
    if (key != attribute && key != kAnyKey) continue;
    const double value = count * category_value(record, c);
    const std::int32_t second = second_key_of(record);
    if (second > 0) a += value;
    else b += value;
    if (second < 0) lows += value;
  }
  if (a != 0.0) b += a * (1.0 - lows);
  double q = 0.0;
  if (own_rates) {
    for (const auto& [record, count] : tally_source_passives(source, 4))
      if (key_of(record) == attribute) q += count * category_value(record, c);
  }
  return amount * (1.0 + q - b);
}

// The result is true on both return paths, including the one without damage. The source and target
// are changed as well as read, so the caller must pass on the same source when later steps need
// the item's passives.
bool compute_damage(double& amount, bool& standard, const damage_request_t& request) {
  const target_entry_t& attacker = *request.attacker;
  target_entry_t& target = *request.target;
  passive_source_t& source = *request.source;
  const attack_fields_t fields(*request.record);
  const bool eligible = attacker_eligible(attacker, fields);
  const bool has_lead = request.lead != nullptr;
  const info::difficultyinf_t* difficulty =
      attacker.unit && attacker.unit->owner ? attacker.unit->owner->difficulty : nullptr;
  if (difficulty == nullptr && current_system() != nullptr) difficulty = current_system()->difficulty;
  const unit::unit_t* attacker_unit = attacker.unit.get();
  const bool attacker_is_player = (byte_a(attacker) & 0x01) != 0;

  // 1. Attribute and sign.
  std::int32_t attribute = fields.attribute;
  // The units do not carry a race attribute yet: until they do, -2 reads as none.
  if (attribute == -2) attribute = -1;
  double sign = 0.0;
  // A sign of -1 skips the record's multiplier, addend and power, and in step 24 keeps the target
  // from dying. Passive 37 turns it to 1, which lifts these limits.
  if ((fields.flags_a & 0x40) != 0) sign = has_unit_passive(source, 37) ? 1.0 : -1.0;
  const bool ignore_defence = (fields.flags_a & 0x80) != 0 || has_lead;

  // 2. Base value.
  double d;
  if ((fields.flags_b & 0x20) != 0 && has_lead && request.item != nullptr && request.item->info != nullptr) {
    const data::item_t& item = *request.item;
    double values[4];
    data::value_summary(item, attacker.status.data(), values);
    const info::unitinf_t& info = *item.info;
    double v = 0.0;
    if (info.kind == 7 && !info.is_kind6_or_plain_kind7()) v = values[3];
    else if (info.kind == 7 || info.kind == 6) v = values[1];
    else if (info.kind == 8) v = values[2];
    // The addend goes in before the multiplication here, unlike in the ordinary case: addend 5,
    // item value 20 and multiplier 2 give 50, where the ordinary order would give 45.
    d = (static_cast<double>(fields.addend) + v) * static_cast<double>(fields.multiplier);
    // No record names where an item carries an attribute: an item attack has none.
    attribute = -1;
    standard = true;
    // The item's own passives must be in the source before the tallies below read it. The source
    // owns the table and keeps it after the return.
    source.table = std::make_unique<data::passive_table_t>(data::build_passives(item, 0, false));
  } else if ((fields.flags_b & 0x08) != 0) {
    // The largest float stands in as the base value; step 23 replaces the outcome with one based
    // on maximum HP.
    d = 3.4028234663852886e38;
  } else if ((fields.flags_a & 0x10) != 0) {
    d = fields.addend;
  } else {
    // The first flag found picks the value kind, and kind 2 is used when none is set.
    std::int32_t k = 2;
    if ((fields.flags_b & 0x10) != 0) k = 28;
    else if ((fields.flags_a & 0x04) != 0) k = 19;
    else if ((fields.flags_a & 0x08) != 0) k = 23;
    else if ((fields.flags_a & 0x02) != 0) k = 4;
    // A trap has no attacker's status to read, so its values come from its own record at the
    // floor's level, which is at least 1. Only kinds 1 to 4 exist there; others give 0.
    if (request.trap != nullptr) {
      const auto values = data::base_status_at_level(*request.trap, trap_level(attacker), false, false, false);
      d = k >= 1 && k <= 4 ? values[static_cast<std::size_t>(k - 1)] : 0.0;
    } else {
      d = value_of(attacker, target, k);
    }
    if (request.trap == nullptr && attacker_is_player && k == 2) {
      float m = 0.0f, a = 0.0f;
      for (const auto& [record, count] : tally_source_passives(source, 61)) {
        m += static_cast<float>(count) * passive_float(record, 36);
        a += static_cast<float>(count) * passive_float(record, 32);
      }
      // The sign is turned for a negative base so that a bonus still raises it: with m at 0.2, 10
      // becomes 12 and -10 becomes -8.
      if (m != 0.0f) d = d * (1.0 + (d < 0.0 ? -m : m));
      if (a != 0.0f) d = d + a;
    }
    if ((fields.flags_c & 0x04) != 0 && attacker_is_player)
      d = d * std::max(1.0, static_cast<double>(unit::get_player_mp()));
    if (sign >= 0.0) d = static_cast<double>(fields.multiplier) * d + static_cast<double>(fields.addend);
    standard = fields.standard;
  }

  // 3. Critical.
  bool critical = false;
  const bool trap = request.trap != nullptr;
  const bool no_critical = (fields.flags_b & 0x08) != 0 || request.subject == nullptr || trap ||
                           (byte_b(target) & 0x06) != 0 || (byte_a(target) & 0x0C) != 0;
  if (!no_critical) critical = critical_roll(request, fields, eligible);
  // Written even when no roll took place, so a verdict from an earlier hit does not linger in the
  // subject.
  if (request.subject != nullptr) request.subject->critical = critical;

  // 4. Strong hit, else 5. defence.
  bool strong = false;
  // Strong is only tried after a failed critical. It adds the configured bonus and skips the
  // defence, and the hit level of 3 is how the caller learns of it.
  if (!critical && request.subject != nullptr && request.action != nullptr && !trap &&
      strong_hit_roll(attacker, target, *request.record, has_lead, standard)) {
    strong = true;
    request.subject->hit_level = 3;
    d += get_config_real(157, 0.0);
  } else if (!ignore_defence) {
    d -= 0.5 * value_of(attacker, target, 16);
  }

  // 6 to 12. The rate.
  d = std::max(d, 1.0);
  // Bonuses in this rate add up instead of multiplying, so 0.2 and 0.3 give 1.5, not 1.56.
  double rate = 1.0;
  std::int32_t race = race_of(target);
  if (has_passive(target, 30)) race = kRaceWithPassive30;
  if (eligible && race != 0) {
    for (const auto& [record, count] : tally_source_passives(source, 57))
      if (key_of(record) == race) rate += count * passive_float(record, 36);
  }
  if ((fields.flags_c & 0x20) != 0 && fields.named_race != 0 && fields.named_race == race)
    rate += get_config_real(69, 0.0);
  if (!has_lead && !trap) {
    if (eligible && attacker_unit != nullptr && !attacker_unit->get_condition_ids().empty())
      rate += condition_rate(tally_source_passives(source, 63), attacker, target.kind);
    rate += low_high_rate(tally_source_passives(source, 6), fields);
  }
  rate += low_high_rate(passives_of(target, 7), fields);
  if (strong) rate += get_config_real(156, 0.0);
  double factor = rate;
  // A power below 1 scales the whole rate, while a larger one only adds its excess. With a rate of
  // 1.4, power 0.5 gives 0.7 and power 2 gives 2.4.
  if (sign >= 0.0) {
    const double power = fields.power;
    factor = power < 1.0 ? power * rate : (power - 1.0) + rate;
  }
  d = std::max(factor * d, 1.0);

  // 13. Kind-specific resistance of the target.
  if (attacker_unit != nullptr && !trap) {
    const std::int32_t kind_id = unit::info_int(attacker_unit->info, 0);
    double t = 1.0;
    for (const auto& [record, count] : passives_of(target, 31)) {
      // The four key fields are alternatives, and the break makes an entry count once even if it
      // names the kind twice. A total of -1 or lower brings the damage to 0, which the steps
      // before this do not allow.
      for (std::size_t offset : {16u, 20u, 24u, 28u}) {
        if (passive_int(record, offset) == kind_id) {
          t += count * passive_float(record, 36);
          break;
        }
      }
    }
    d = std::max(t * d, 0.0);
  }

  // 14. Attribute.
  if (!request.reflected && attribute >= 0 && attribute <= 2)
    d = apply_attribute_modifier(d, attribute, source, target, !has_lead && !trap);

  // 15. Second rate.
  double second = 1.0;
  // This second sum multiplies the result of the first, so a bonus here is worth more than the
  // same bonus added above. The attacker's part is left out for follow-ups and traps, but the
  // target's passives 9 and 72 still apply.
  if (!has_lead && !trap) {
    for (const auto& [record, count] : tally_source_passives(source, 8))
      if (key_of(record) != 1 || fields.standard) second += count * passive_float(record, 36);
  }
  for (const auto& [record, count] : passives_of(target, 9)) second += count * passive_float(record, 36);
  if (target.unit && !target.unit->get_condition_ids().empty())
    second += condition_rate(passives_of(target, 72), target, target.kind);
  if (!trap) {
    if (has_unit_passive(source, 79) && controller_counter(attacker) > 0)
      second += low_high_counted(tally_source_passives(source, 79), 32);
    if (has_passive(target, 79) && controller_counter(target) > 0)
      second += low_high_counted(passives_of(target, 79), 36);
  }
  d = second * d;

  // 16 and 17. Category bonuses.
  const std::int32_t category_kind = (fields.flags_a & 0x01) != 0 ? 0 : (fields.flags_a & 0x02) != 0 ? 1 : -1;
  if (d > 0.0 && category_kind >= 0)
    category_bonus(d, tally_source_passives(source, 96 + category_kind), fields.category_key_1);
  if (d > 0.0) {
    if (target.unit && target.unit->hug && target.unit->hug->partner_serial != 0)
      category_bonus(d, passives_of(target, 75), fields.category_key_1);
    if (category_kind >= 0) category_bonus(d, passives_of(target, 88 + category_kind), fields.category_key_1);
  }

  // 18. Record multipliers.
  if (d > 0.0) {
    // The factors combine, so all three together give 2 x 1.5 x 0.5 = 1.5.
    double m = 1.0;
    if ((fields.flags_c & 0x02) != 0 && has_condition_flag(attacker, true, 0x10)) m = 2.0;
    if ((fields.flags_d & 0x01) != 0 && has_condition_flag(target, true, 0x10)) m *= 1.5;
    if ((fields.flags_b & 0x04) != 0) m *= 0.5;
    if (m != 1.0) d *= m;
  }

  // 19. Difficulty.
  if (difficulty != nullptr) {
    const double f = difficulty->damage_factor[byte_b(target) == 0 ? 0 : 1];
    // A factor above 1 applies to everyone, but a reduction does not help a target with passive
    // 101.
    if (f > 1.0 || (f < 1.0 && !has_passive(target, 101))) d = std::max(d * f, 1.0);
  }

  // 20. Attribute weakness.
  if (d > 0.0 && attribute >= 0 && attribute <= 2) {
    double s = 0.0;
    for (const auto& [record, count] : passives_of(target, 44))
      if (key_of(record) == attribute) s += count * passive_float(record, 32);
    // The sum is itself the factor, not an addition to 1: 1.5 turns 100 into 150. A sum of 0 means
    // no entry fits and changes nothing.
    if (s != 0.0) d *= s;
  }

  // 21 and 22.
  d = round_toward_zero(d);
  // This comes before step 23, so a critical hit still overrides the fixed 1.
  if ((fields.flags_b & 0x40) != 0) d = 1.0;

  // 23. Critical numbers and instant kill.
  if (request.critical != nullptr) *request.critical = critical;
  const double max_hp = target.unit ? target.unit->get_max_hp() : 0.0;
  if (critical) {
    // Gives the number just below the next power of ten above damage, maximum HP and current HP.
    // With 347 as the largest, floor(log10) is 2, so the result lies just under 1000 and exceeds
    // the HP.
    const double v = std::max({d, max_hp, request.target_hp});
    d = std::nextafter(std::pow(10.0, std::floor(std::log10(v)) + 1.0), 0.0);
  } else if ((fields.flags_b & 0x08) != 0) {
    // Lands just under the next whole number above maximum HP, so fractional HP is covered too:
    // 120.5 gives just under 121.
    d = std::max(max_hp, std::nextafter(std::floor(max_hp + 1.0), 0.0));
  }

  // 24 and 25. Protections.
  const std::uint8_t difficulty_flags = difficulty != nullptr ? difficulty->flags : 0;
  if (sign < 0.0 || (fields.flags_c & 0x01) != 0 || ((difficulty_flags & 0x04) != 0 && player_side(target))) {
    // Lowers the damage so that about 1 HP remains, because apply_damage counts less than 1 as
    // dead: 50 HP against 80 damage takes about 49. It stands after step 23 so that it also
    // restrains critical and instant-kill numbers.
    if (request.target_hp - d < 1.0) d = request.target_hp - 1.0000000000000002;
  }
  if ((difficulty_flags & 0x10) != 0 && d > 1.0 && player_side(target) && !has_passive(target, 101)) d = 1.0;

  // 26. No damage.
  if ((fields.flags_a & 0x20) != 0) {
    amount = 0.0;
    return true;
  }

  // 27. Immunity of the target's race.
  const std::int32_t target_race = race_of(target);
  // The race is read afresh here, so the substitute race of passive 30 does not count. A match
  // sets the damage to 0 after all protections.
  if (d > 0.0 && eligible && target_race != 0) {
    for (const auto& [record, count] : tally_source_passives(source, 67))
      if (key_of(record) == target_race) d = 0.0;
    if (attacker_is_player) queue_immunity_lines(target, target_race);
  }
  amount = d;
  return true;
}

}  // namespace velkor::battle::logic
