/*
 * Decides whether a battle action's conditions land and puts them on the target or, for
 * reflections and some passives, on the user. Chances from an action record or a passive entry
 * meet in roll_condition_chance, which scales them by the user's passive-100 entries before
 * rolling. The apply methods handle one target at a time and share one gate: a hit level of at
 * least 2 and a target that is alive and open. The after_compute follow-ups depend on state left
 * on the entries, such as the bad-condition count and the hugging mark.
 */
#include "battle/logic/conditions/condition_actions.h"

#include <cstring>

#include "battle_records/bt_text.h"
#include "battle/logic/context/condition_flags.h"
#include "battle/logic/conditions/reactions.h"
#include "battle/logic/context/rule_streams.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

// The offset is in bytes from the start of the record, and nothing checks that it stays inside.
// Copying with memcpy avoids the aliasing and alignment trouble of reading through a cast pointer.
float entry_float(const info::passiveinf_t& record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}
std::int32_t entry_int(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

bool alive_and_open(const target_entry_t& target) {
  // HP is fractional, so a unit with 0.6 left already counts as dead here.
  return target.unit && target.unit->get_raw_hp() >= 1.0 && !condition_flags::record_immune(target.unit->info);
}

bool trap_use(const use_context_t* context) { return context != nullptr && context->floor_object_record != nullptr; }

// Whether the target stands away from the user: outside the user's columns or rows widened by
// one, by both its first and its last column (or row).
bool away_from(const grid_rect_t& target, const grid_rect_t& user) {
  // The rectangle ends are exclusive, hence the minus one below. With the user on column 4 the
  // band is 3 to 5: a target on columns 6 and 7 is outside, one on 5 and 6 is not. Being outside
  // on one axis is enough.
  auto outside = [](std::int32_t first, std::int32_t last, std::int32_t low, std::int32_t high) {
    auto in = [&](std::int32_t v) { return v >= low - 1 && v <= high + 1; };
    return !in(first) && !in(last);
  };
  return outside(target.x0, target.x1 - 1, user.x0, user.x1 - 1) || outside(target.z0, target.z1 - 1, user.z0, user.z1 - 1);
}

// Picks the subject that records a unit's change: the action's user first, then the subjects by
// serial. A unit found in neither falls back to the user, so the result is null only when there is
// no action.
act::subject_t* subject_of(act::action_t* act, const unit::unit_t& unit) {
  if (act == nullptr) return nullptr;
  if (act->user.serial == unit.serial) return &act->user;
  for (act::subject_t& subject : act->subjects)
    if (subject.serial == unit.serial) return &subject;
  return &act->user;
}

}  // namespace

std::int32_t roll_condition_chance(double chance, const action_t& action, target_entry_t& target,
                                   const info::conditioninf_t& condition) {
  // Only NaN differs from itself. It means there is no chance to roll, so the condition lands
  // unless resisted.
  if (!(chance == chance)) return 0;
  // Tested before the passive-100 scaling, so a boosted chance can never reach the result that
  // lands whatever.
  if (chance >= 100.0) return 1;
  if (action.user != nullptr && action.user->unit && action.user->unit->has_passive(100)) {
    const double before = chance;
    // Each matching entry adds its share of the starting chance, so entries sum instead of
    // compounding: 0.25 with factors 1.5 and 2 gives 0.25 + 0.125 + 0.25 = 0.625. An entry with
    // factor 0 is passed over.
    action.user->unit->each_passive(100, [&](const info::passiveinf_t& entry) {
      const double factor = entry.addend;
      if ((entry.value_id == condition_flags::kWildcard || entry.value_id == condition.id) && factor != 0.0)
        chance += (factor - 1.0) * before;
      return false;
    });
  }
  // Certain and hopeless chances draw no number; only values between 0 and 1 advance the stream
  // picked by the target's side byte.
  if (chance >= 1.0) return 0;
  if (chance > 0.0) return roll_chance(target_stream(side_byte_b(*target.unit)), chance) ? 0 : -1;
  return -1;
}

// condition_t

condition_t::~condition_t() = default;

const info::conditioninf_t* condition_t::condition() const { return info::find_conditioninf(record->params[0]); }

std::int32_t condition_t::chance_roll(target_entry_t& target, const info::conditioninf_t& condition) {
  const float near = record->factors[0];
  const float far = record->factors[1];
  double chance = near;
  // A NaN far factor leaves the near one in force at every distance.
  if (far == far && user != nullptr && user->unit && away_from(target.unit->area, user->unit->area)) chance = far;
  if (!(chance == chance)) return 0;
  return roll_condition_chance(chance, *this, target, condition);
}

bool condition_t::is_hit(target_entry_t& target) {
  const info::conditioninf_t* found = condition();
  // Against a reflecting target this asks only whether the condition can land, without the full
  // hit test.
  if (found != nullptr && condition_flags::reflectable(*found) && reflection_check(target) != 0)
    return can_land(target, found);
  return is_hit_condition(target, found);
}

bool condition_t::apply(act::subject_t& subject, target_entry_t& target) {
  const info::conditioninf_t* found = condition();
  if (found == nullptr || subject.hit_level <= 1 || !alive_and_open(target)) return false;
  if (!condition_flags::reflectable(*found) || reflection_check(target) == 0) {
    if (is_hit_condition(target, found)) return inflict_list(subject, target, *user, {found}, nullptr);
    if (subject.hit_level == 0) subject.hit_level = 1;
    return false;
  }
  std::vector<const info::conditioninf_t*> passing;
  // The condition is reflected: its record names up to two replacements, 0 marking an empty slot,
  // and each must pass the hit test against the user instead of the target.
  for (int i = 0; i < 2; ++i) {
    const std::int32_t id = found->reflects[i];
    if (id == 0) continue;
    const info::conditioninf_t* reflected = info::find_conditioninf(id);
    if (reflected != nullptr && is_hit_condition(*user, reflected)) passing.push_back(reflected);
  }
  if (passing.empty()) {
    reflection_line(subject, target);
    return false;
  }
  // The roles are swapped compared with the direct case: the user's subject and entry receive the
  // conditions, and the target takes the place the user had.
  return inflict_list(act->user, *user, target, passing, &subject);
}

// inflict_t

inflict_t::~inflict_t() = default;

std::int32_t inflict_t::chance_roll(target_entry_t& target, const info::conditioninf_t& condition) {
  if (entry_ == nullptr) return 0;
  // Three floats start at byte 32, one per side: side 0 reads offset 32, side 1 reads 36 and side
  // 2 reads 40.
  const double chance = entry_float(*entry_, 32 + 4 * static_cast<std::size_t>(condition_side(*target.unit, condition)));
  return roll_condition_chance(chance, *this, target, condition);
}

bool inflict_t::before_compute(const targets_t&) {
  if (user == nullptr || !user->unit || !user->unit->has_passive(62)) return true;
  // The entries are gathered first so that inflicting, which changes the unit, does not happen
  // during the walk over its passives.
  std::vector<const info::passiveinf_t*> entries;
  user->unit->each_passive(62, [&](const info::passiveinf_t& entry) {
    entries.push_back(&entry);
    return false;
  });
  for (const info::passiveinf_t* entry : entries) {
    const info::conditioninf_t* condition = info::find_conditioninf(entry->value_id);
    if (!can_land(*user, condition)) continue;
    // chance_roll takes its chance from this member, so it must be set before the resist roll. It
    // is cleared after the loop, and chance_roll without an entry returns 0.
    entry_ = entry;
    if (resist_roll(*user, *condition, false) && inflict(act->user, *user, *condition, kConditionUnset, 0, false))
      user->changed = 1;
  }
  entry_ = nullptr;
  return true;
}

bool inflict_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level <= 1 || !alive_and_open(target) || trap_use(context)) return false;
  std::vector<std::pair<const info::passiveinf_t*, std::int32_t>> entries;
  const data::item_t* item = context != nullptr ? context->item_copy.get() : nullptr;
  // For these item types the item's own kind-2 records replace the user's passives, with one
  // attempt each; otherwise a passive is tried as often as it is held.
  if (lead != nullptr && item != nullptr && (item->item_type() == 6 || item->item_type() == 7)) {
    for (const info::passiveinf_t& entry : info::equal_range_passiveinf(item->id))
      if (entry.kind == 2) entries.emplace_back(&entry, 1);
  } else if (user != nullptr && user->unit) {
    for (const auto& [entry, count] : user->unit->collect_passives(2)) entries.emplace_back(entry, count);
  }
  bool any = false;
  for (const auto& [entry, count] : entries) {
    const info::conditioninf_t* condition = info::find_conditioninf(entry->value_id);
    if (!can_land(target, condition)) continue;
    // A reflected condition is simply skipped here, unlike in condition_t::apply, which turns it
    // back on the user.
    if (condition_flags::reflectable(*condition) && reflection_check(target) != 0) continue;
    entry_ = entry;
    // Attempts stop at the first success: an entry held three times gets up to three tries but
    // lands at most once.
    for (std::int32_t attempt = 0; attempt < count; ++attempt) {
      if (resist_roll(target, *condition, false) &&
          inflict(subject, target, *condition, kConditionUnset, entry_int(*entry, 20), true)) {
        any = true;
        break;
      }
    }
  }
  entry_ = nullptr;
  if (any && record->params[0] != 0) target.changed = 1;
  return any;
}

// greed_t

bool greed_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level <= 1 || !alive_and_open(target) || !target.unit->has_passive(78) || trap_use(context))
    return false;
  std::vector<const info::conditioninf_t*> found;
  for (int i = 1; i <= 3; ++i)
    if (const info::conditioninf_t* condition = info::find_conditioninf(record->params[i])) found.push_back(condition);
  // Shuffling decides which condition is tried first; the others serve only as fallbacks when an
  // earlier one does not take. Targets turned away above draw nothing from the general stream.
  shuffle_from(rule_stream_t::general, found);
  for (const info::conditioninf_t* condition : found) {
    if (inflict(subject, target, *condition, record->params[0], 0, true)) {
      target.changed = 1;
      return true;
    }
  }
  return false;
}

// bad_condition_t

void bad_condition_t::after_compute(const targets_t& targets, std::int32_t) {
  std::vector<target_entry_t*> entries;
  if (user != nullptr) entries.push_back(user);
  entries.insert(entries.end(), targets.begin(), targets.end());
  for (target_entry_t* entry : entries) {
    if (entry->bad_condition_count == 0 || !entry->unit || !entry->unit->has_passive(114)) continue;
    // One bad condition and several use different messages, and both name the lowest one.
    bt_message_t message = get_bt_message(entry->bad_condition_count == 1 ? 212 : 213, 0);
    fill_id_name(message, entry->lowest_bad_condition);
    log_text_t text = std::make_shared<const std::string>(to_narrow_text(message).c_str());
    std::vector<const info::passiveinf_t*> passives;
    entry->unit->each_passive(114, [&](const info::passiveinf_t& passive) {
      passives.push_back(&passive);
      return false;
    });
    bool any = false;
    act::subject_t* subject = subject_of(act, *entry->unit);
    for (const info::passiveinf_t* passive : passives) {
      const info::conditioninf_t* condition = info::find_conditioninf(passive->value_id);
      if (condition == nullptr || subject == nullptr) continue;
      // The text goes only with the first condition that lands, so several passives still give one
      // line.
      if (inflict(*subject, *entry, *condition, entry_int(*passive, 20), kConditionUnset, 0, true, {},
                  any ? log_text_t{} : text))
        any = true;
    }
    if (any) passive_reaction(*entry);
  }
}

// hug_condition_t

void hug_condition_t::after_compute(const targets_t&, std::int32_t) {
  if (user == nullptr || user->hugging == 0 || !user->unit || !user->unit->has_passive(120) || act == nullptr) return;
  std::vector<const info::passiveinf_t*> passives;
  user->unit->each_passive(120, [&](const info::passiveinf_t& passive) {
    passives.push_back(&passive);
    return false;
  });
  bool any = false;
  for (const info::passiveinf_t* passive : passives) {
    const info::conditioninf_t* condition = info::find_conditioninf(passive->value_id);
    if (condition != nullptr &&
        inflict(act->user, *user, *condition, entry_int(*passive, 20), kConditionUnset, 0, true, {}, {}))
      any = true;
  }
  if (any) {
    // Level 2 is the lowest that the apply methods in this module accept as a hit; a level already
    // set is kept.
    if (act->user.hit_level == 0) act->user.hit_level = 2;
    passive_reaction(*user);
  }
}

}  // namespace velkor::battle::logic
