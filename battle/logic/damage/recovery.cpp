/*
 * Applies the effects that move HP, MP, TP and conditions between units, and judges whether a
 * computer-controlled unit should use some of them. The resource effects read the current value,
 * compute the new one, store it, record the change on the subject and then derive log lines and
 * cues from that record, so the order of these steps matters. Healing and its suitability test
 * share `heal_reversal`, and the condition takeover and its test share the removable check, which
 * keeps choice and effect in agreement. The suitability tests change no resource, though the one
 * for restoring may advance the user's search generator.
 */
#include "battle/logic/damage/recovery.h"

#include <algorithm>
#include <cmath>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/damage/damage.h"
#include "battle/logic/damage/hp_lines.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/actions/value_kinds.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kHp = 23;
constexpr std::int32_t kMp = 24;
constexpr std::int32_t kTp = 25;
constexpr std::int32_t kFull = 27;

// Any bit set counts as the player's side. Bit 0 alone marks the player, and bit 1 is what the
// condition code below passes on as the companion flag.
bool recovery_player_side(const unit::unit_t& unit) { return side_byte_a(unit) != 0; }
bool recovery_is_player(const unit::unit_t& unit) { return (side_byte_a(unit) & 0x01) != 0; }
bool is_inert_unit(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }
bool unit_info_reacts(const act::subject_t& snapshot) {
  return snapshot.info != nullptr && (unit::info_byte(snapshot.info, 70) & 0x20) != 0;
}

// The action's own world wins, then the user's owner, then the current system; the result can
// still be null, so callers test it.
system_t* world_of(const action_t& action) {
  if (action.world != nullptr) return action.world;
  if (action.user != nullptr && action.user->unit && action.user->unit->owner != nullptr)
    return action.user->unit->owner;
  return current_system();
}

bool used_by_trap(const action_t& action) {
  return action.context != nullptr && action.context->floor_object_record != nullptr;
}

// Without an act the line is dropped, while the state change it describes still stands.
void append_line(const action_t& action, const bt_message_t& text) {
  if (action.act != nullptr)
    append_show_log(*action.act, std::make_shared<const std::string>(to_narrow_text(text).c_str()));
}

// "<unit>" and "<num>" filled: the gauge lines of MP (19 up, 18 down) and TP (10 up, 11 down).
void gauge_line(const action_t& action, std::int32_t message, const unit::unit_t& unit, std::int64_t number) {
  bt_message_t text = get_bt_message(message, 0);
  unit::fill_unit_name(text, unit);
  // The sign is dropped because the message number already tells up from down, and the size is
  // capped to what 32 bits can hold.
  fill_num(text, static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(number), 0x7fffffff)));
  append_line(action, text);
}

bool has_gauge_record(const act::subject_t& subject) {
  for (const auto& group : subject.gauges.groups)
    if (group.first != act::gauge_change_t::kUnset) return true;
  return false;
}

// A condition the unit may lose to another: flagged removable, and not held back from a
// companion user.
bool is_removable(const info::conditioninf_t& condition, bool companion_user) {
  // Bit 0x04 holds a condition back only from a companion; other users may take it as long as 0x40
  // is set.
  return (condition.flags_50 & 0x40) != 0 && !(companion_user && (condition.flags_50 & 0x04) != 0);
}

bool has_removable_condition(const unit::unit_t& target, bool companion_user) {
  if (target.is_flagged()) return false;
  for (std::int32_t id : target.get_condition_ids()) {
    const info::conditioninf_t* condition = info::find_conditioninf(id);
    if (condition != nullptr && is_removable(*condition, companion_user)) return true;
  }
  return false;
}

double fullness(double value, double maximum) {
  // The negated comparison also catches a NaN maximum. A gauge without a usable maximum reads as
  // full, so it does not look in need of restoring. An ordinary case: 30 of 120 gives 0.25.
  if (!(maximum > 0.0)) return 1.0;
  const double ratio = value / maximum;
  return std::isnan(ratio) ? 1.0 : std::clamp(ratio, 0.0, 1.0);
}

}  // namespace

double heal_reversal(const unit::unit_t& healer, const unit::unit_t& healed, const info::skillinf_t& record) {
  if (!healed.has_passive(45)) return 0.0;
  const bool same_side = recovery_player_side(healer) == recovery_player_side(healed);
  const data::passive_counts_t entries = healed.collect_passives(45);
  bool rejected = false;
  double sum = 0.0;
  // The loop runs through all entries even after a refusal, because one refusal makes the whole
  // sum count. Entries of 1 x -0.5 and 2 x -0.25 give -1.0, which turns a heal of 40 into a loss
  // of 40. A sum of exactly 0 is the same to callers as no reversal.
  for (const auto& [passive, count] : entries) {
    refuses_recovery(*passive, record, same_side, rejected);
    sum += count * static_cast<double>(float_at(passive, 32));
  }
  return rejected ? sum : 0.0;
}

// Restores the record's resource. The amount is computed, raised to at least 1, possibly reversed,
// truncated and only then applied; a reversed heal is therefore a loss that passes through the
// same recording and log steps. False means that the target or user did not qualify and nothing
// was changed.
bool repair_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !target.unit || target.unit->get_raw_hp() < 1.0 ||
      is_inert_unit(*target.unit) || user == nullptr || !user->unit)
    return false;
  unit::unit_t& target_unit = *target.unit;
  const std::int32_t resource = int_at(record, 36);
  const std::int32_t base_kind = int_at(record, 40);
  bool full = false;
  double amount;
  if (base_kind == kFull) {
    amount = maximum_of(*this, target, kFull, resource);
    full = true;
  } else {
    // The base value is scaled, offset and scaled again: a base of 80 with factors 0.5, 10 and 1.2
    // gives (40 + 10) x 1.2 = 60.
    amount = (static_cast<double>(float_at(record, 52)) * value_of(*user, target, base_kind) +
              static_cast<double>(float_at(record, 56))) *
             static_cast<double>(float_at(record, 60));
    if (amount > 0.0 && user->unit->has_passive(115)) {
      const bool key_1_entries = (byte_at(record, 85) & 0x04) != 0;
      const info::passiveinf_t* last = nullptr;
      for (const auto& [passive, count] : user->unit->collect_passives(115)) {
        // Entries with 1 in this field count only for records that carry bit 0x04 in byte 85.
        if (int_at(passive, 24) == 1 && !key_1_entries) continue;
        // An entry matches when its field plus one equals the base kind, which must be 2 to 4.
        // Matches do not add up: the last one in iteration order replaces the earlier ones.
        if (int_at(passive, 16) + 1 == base_kind && base_kind >= 2 && base_kind <= 4) last = passive;
      }
      // The factor comes before the flat part: 60 with a factor of 0.2 and a flat 5 becomes 77.
      if (last != nullptr)
        amount = amount * (1.0 + static_cast<double>(float_at(last, 36))) +
                 static_cast<double>(float_at(last, 32));
    }
  }
  // The floor of 1 comes before the reversal, since afterwards it would turn a negative amount
  // back into a heal.
  amount = std::max(amount, 1.0);
  if (resource == kHp) {
    const double reversal = heal_reversal(*user->unit, target_unit, *record);
    if (reversal != 0.0) {
      amount *= reversal;
      // A reversed full restore becomes an ordinary signed change, so it is rounded and held at 0
      // from below. With 30 HP, an amount of 100 and a factor of -1, the new value is max(0, 30 -
      // 100) = 0.
      full = false;
    }
  }
  if (!full) amount = round_toward_zero(amount);
  const double current = value_of(*user, target, resource);
  const double now = full ? std::max(amount, current + amount) : std::max(0.0, current + amount);
  set_value(target, resource, now);
  if (resource == kHp)
    record_hp_change(subject, target, now, amount, current);
  else
    change_value(subject, target, resource, now, amount, current, false);

  if (subject.hp.set) {
    log_text_t line = hp_number_text(target_unit, shown_hp_change(subject.hp), true);
    if (act != nullptr) append_show_log_move(*act, std::move(line));
  }
  if (has_gauge_record(subject)) {
    const std::int64_t mp = subject.gauges.groups[0].sum;
    // Group 0 is MP and group 1 is TP. A change of zero gets a line only when that gauge was the
    // one to restore, so restoring an already full gauge still reports 0 instead of staying
    // silent.
    if ((mp != 0 && resource != kTp) || (mp == 0 && resource == kMp))
      gauge_line(*this, mp >= 0 ? 19 : 18, target_unit, mp);
    const std::int64_t tp = subject.gauges.groups[1].sum;
    if ((tp != 0 && resource != kMp) || (tp == 0 && resource == kTp))
      gauge_line(*this, tp >= 0 ? 10 : 11, target_unit, tp);
  }
  if (unit_info_reacts(subject) && act != nullptr && (act->flags & 0x01) != 0) {
    // A negative amount here comes from the reversal, so the target reacts as if hurt. The other
    // branch is for a heal given to someone else on the same side.
    if (amount < 0.0) {
      if ((byte_at(record, 81) & 0x20) == 0) subject.cues.push_back(12);
      push_hurt_cue(subject, target_unit, user->unit.get(), current, now, target.hp_snapshot);
    } else if (recovery_player_side(*user->unit) == recovery_player_side(target_unit) &&
               user->unit != target.unit && unit::info_int(user->unit->info, 12) == 1) {
      subject.cues.push_back(37);
    }
  }
  return true;
}

// Changes the player's TP once per use, after the damage of all targets is known. It needs a user
// on the player's side and at least one target with a non-zero damage total; otherwise neither TP
// nor log is touched.
void add_tp_t::after_compute(const targets_t& targets, std::int32_t) {
  system_t* battle = world_of(*this);
  if (user == nullptr || !user->unit || !recovery_player_side(*user->unit) || battle == nullptr) return;
  const std::shared_ptr<unit::player_unit_t> player = battle->get_player();
  if (!player) return;
  if (std::none_of(targets.begin(), targets.end(), [](const target_entry_t* entry) {
        return entry != nullptr && entry->damage_total != 0.0;
      }))
    return;
  target_entry_t* entry = nullptr;
  std::size_t index = 0;
  // The index is kept because the act's subjects are matched to the targets by position.
  for (; index < targets.size(); ++index) {
    if (targets[index] != nullptr && targets[index]->unit == player) {
      entry = targets[index];
      break;
    }
  }
  act::subject_t* snapshot = nullptr;
  if (entry == nullptr) {
    // `made_entries` owns the new entry and the use's list gets only a raw pointer, so this action
    // must outlive the use of that list.
    made_entries.push_back(std::make_unique<target_entry_t>(player));
    entry = made_entries.back().get();
    if (use_targets != nullptr) use_targets->push_back(entry);
    if (act != nullptr) {
      act::subject_t& made = act->subjects.emplace_back();
      // The snapshot is taken before the new TP is stored, so it shows the player as they were
      // before the change.
      act::take_snapshot(made, *player);
      snapshot = &made;
    }
  } else if (act != nullptr && index < act->subjects.size()) {
    snapshot = &act->subjects[index];
  }
  const double current = unit::get_player_tp();
  const double now = std::max(0.0, current + int_at(record, 32));
  set_value(*entry, kTp, now);
  if (snapshot == nullptr) return;
  // The recorded change is the real difference, not the record's value: 5 TP with a change of -10
  // ends at 0 and records -5.
  change_value(*snapshot, *entry, kTp, now, now - current, current, false);
  const std::int64_t change = snapshot->gauges.groups[1].sum;
  gauge_line(*this, change >= 0 ? 10 : 11, *player, change);
}

// Lowers the resource named by the record by a fixed amount, with no roll. The refusals come
// before the first write, so a false return leaves the target as it was.
bool down_mtg_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !target.unit || target.unit->get_raw_hp() < 1.0 ||
      is_inert_unit(*target.unit) || user == nullptr)
    return false;
  unit::unit_t& target_unit = *target.unit;
  const std::int32_t kind = int_at(record, 32);
  const double amount = float_at(record, 52);
  const bool trap = used_by_trap(*this);
  const bool gauge_kind = kind == 12 || kind == kTp;
  // Passive 142 protects against both gauge kinds from any source, passive 68 only when a floor
  // object caused the use.
  if (gauge_kind && (target_unit.has_passive(142) || (trap && target_unit.has_passive(68)))) return false;
  system_t* battle = world_of(*this);
  if (battle != nullptr && battle->difficulty != nullptr && (battle->difficulty->flags & 0x20) != 0) {
    // With this difficulty flag the player's TP is spared: kind 12 is checked against the user,
    // kind 25 against the target.
    if (kind == 12 && user->unit && recovery_is_player(*user->unit)) return false;
    if (kind == kTp && recovery_is_player(target_unit)) return false;
  }
  const double old = value_of(*user, target, kind);
  const double now = old - amount;
  set_value(target, kind, now);
  if (kind == kHp)
    record_hp_change(subject, target, now, -amount, old);
  else
    change_value(subject, target, kind, now, -amount, old, false);
  if (subject.hp.set && act != nullptr)
    append_show_log_move(*act, hp_number_text(target_unit, shown_hp_change(subject.hp), false));
  // A floor object gets no such line here. The number is the record's amount without its fraction,
  // so 7.8 reads as 7.
  if (gauge_kind && !trap && amount > 0.0)
    gauge_line(*this, 11, target_unit, static_cast<std::int64_t>(round_toward_zero(amount)));
  if (kind == kTp && unit_info_reacts(subject)) {
    // Cues follow the crossing of a threshold, not the level itself: 5 to 0 gives 34, 25 to 18
    // gives 33, and 18 to 15 gives nothing unless a floor object caused it, which gives 13. The
    // floor object also repeats 34 on a gauge that was already empty.
    if (now < 1.0 && (old >= 1.0 || trap))
      subject.cues.push_back(34);
    else if ((now < 11.0 && old >= 11.0) || (now >= 11.0 && now <= 20.0 && old >= 21.0))
      subject.cues.push_back(33);
    else if (trap)
      subject.cues.push_back(13);
  }
  target.reacted = 1;
  return true;
}

// The removable check comes before the cached answer, so a target that has since lost its last
// removable condition is refused. The answer offered to the cache is a constant 0; there is no
// chance roll.
bool oust_t::is_hit(target_entry_t& target) {
  if (!target.unit || user == nullptr || !user->unit) return false;
  if (!has_removable_condition(*target.unit, (side_byte_a(*user->unit) & 0x02) != 0)) return false;
  return cached_hit(target.unit.get(), [] { return 0; });
}

bool oust_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit || target.unit->get_raw_hp() < 1.0) return false;
  // This call also proves that the user and its unit exist, which the lines below rely on when
  // they dereference them. A hit level of 0 is raised to 1 on refusal.
  if (subject.hit_level < 2 || !is_hit(target)) {
    if (subject.hit_level == 0) subject.hit_level = 1;
    return false;
  }
  // Taking from oneself succeeds with nothing to move.
  if (user->unit == target.unit) return true;
  unit::unit_t& taker = *user->unit;
  unit::unit_t& giver = *target.unit;
  data::condition_map_t* from = giver.get_conditions_mut();
  data::condition_map_t* to = taker.get_conditions_mut();
  if (from == nullptr || to == nullptr) return true;
  // Both lists must be read before the transfer, because it changes both maps.
  const std::vector<std::int32_t> taker_before = taker.get_condition_ids();
  const std::vector<std::int32_t> giver_before = giver.get_condition_ids();
  const data::condition_transfer_t moved =
      data::transfer_conditions(*to, *from, (side_byte_a(taker) & 0x02) != 0);
  if (!moved.changed) return true;
  const std::vector<std::int32_t> giver_after = giver.get_condition_ids();
  for (std::int32_t id : giver_before) {
    // A line is written only for a condition that left the giver and was new to the taker. With
    // giver 3, 7, 9 before and 7 after, and a taker who already had 9, only 3 is named. The binary
    // searches need the id lists in ascending order.
    if (std::binary_search(giver_after.begin(), giver_after.end(), id) ||
        std::binary_search(taker_before.begin(), taker_before.end(), id))
      continue;
    const string_t& name = get_bt_text(1, id);
    if (name.empty()) continue;
    bt_message_t text = get_bt_message(recovery_player_side(taker) ? 137 : 136, 0);
    unit::fill_unit_name(text, taker);
    fill_tag_narrow(text, tag_str, string_t(name), nullptr);
    append_line(*this, text);
  }
  user->changed = 1;
  target.changed = 1;
  if (act != nullptr && rule_hooks().compose_change_log) {
    rule_hooks().compose_change_log(*act, taker, taker_before, taker.get_condition_ids(), 0);
    rule_hooks().compose_change_log(*act, giver, giver_before, giver_after, 0);
  }
  return true;
}

Xorshift::xorshift_t<64>& npc_search_rng(unit::unit_t& unit) {
  // The reference cast throws when the controller is not an `ai_t`, so this is only for
  // computer-controlled units.
  return dynamic_cast<ai_t&>(unit.get_controller()).search_rng;
}

// Suitability rises as the measured gauge empties. The fixed refusals come first, so the user's
// generator advances only when a chance is really tested.
std::int32_t repair_suitability(unit::unit_t& user, const unit::unit_t& target,
                                const info::skillinf_t& record) {
  if (target.is_flagged()) return 2;
  const std::int32_t resource = int_at(&record, 36);
  double r;
  const unit::unit_t* measured = nullptr;
  switch (resource) {
    case 10:
      r = fullness(user.get_raw_hp(), user.get_max_hp());
      measured = &user;
      break;
    case 23:
      r = fullness(target.get_raw_hp(), target.get_max_hp());
      measured = &target;
      break;
    case 11:
    case 24:
    case 12:
    case 25: {
      // The gauges read below belong to the player, so for kinds 24 and 25 a user on the player's
      // side may judge only the player by them. Kinds 11 and 12 skip this restriction.
      const bool gauge_readable = !recovery_player_side(user) || recovery_is_player(target);
      if ((resource == 24 || resource == 25) && !gauge_readable) return 2;
      r = resource == 11 || resource == 24 ? fullness(unit::get_player_mp(), unit::get_player_max_mp())
                                           : fullness(unit::get_player_tp(), unit::get_player_max_tp());
      break;
    }
    default:
      return 2;
  }
  if (r > get_config_real(34, 0.9)) return 2;
  if (measured != nullptr && heal_reversal(user, *measured, record) != 0.0) return 2;
  const double low = get_config_real(36, 0.0);
  const double high = get_config_real(37, 1.0);
  // With the default settings a gauge at 0.75 gives 0.25 to the power 1.5, or a chance of 0.125,
  // and an empty one gives 1.
  double p = low + (high - low) * std::pow(1.0 - r, get_config_real(35, 1.5));
  // The bounds are sorted because the configured low may exceed the high, and `std::clamp`
  // requires ordered bounds.
  p = std::clamp(p, std::min(low, high), std::max(low, high));
  return npc_search_rng(user).test_probability(p) ? 0 : 2;
}

std::int32_t warp_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t&) {
  if (target.is_flagged()) return 2;
  system_t* battle = user.owner != nullptr ? user.owner : current_system();
  const std::shared_ptr<unit::player_unit_t> player = battle != nullptr ? battle->get_player() : nullptr;
  // On the same side the warp is a rescue: it suits a target in danger, or a companion helping a
  // companion while the player is in danger.
  if (recovery_player_side(user) == recovery_player_side(target)) {
    if (target.is_in_danger()) return 0;
    const bool companions = (side_byte_a(user) & 0x02) != 0 && (side_byte_a(target) & 0x02) != 0;
    return companions && player && player->is_in_danger() ? 0 : 2;
  }
  if (!recovery_player_side(user)) return 0;
  if (battle != nullptr) {
    // From here the user is on the player's side and the target is not. One living unit of either
    // side with one of these conditions is enough to refuse.
    for (const auto& [serial, unit] : battle->units)
      if (unit && unit->get_raw_hp() >= 1.0 &&
          (unit->has_condition(0x24000012) || unit->has_condition(0x24000021)))
        return 2;
  }
  if (!player) return 0;
  // Danger to the player is tested before their conditions, so it overrides a condition that would
  // otherwise refuse.
  if (player->is_in_danger()) return 0;
  for (std::int32_t id : player->get_condition_ids()) {
    const info::conditioninf_t* condition = info::find_conditioninf(id);
    if (condition != nullptr && (condition->flags_51 & 0x80) != 0) return 2;
  }
  return 0;
}

std::int32_t oust_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t&) {
  return has_removable_condition(target, (side_byte_a(user) & 0x02) != 0) ? 0 : 2;
}

}  // namespace velkor::battle::logic
