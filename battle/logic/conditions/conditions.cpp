/*
 * Decides whether a condition lands on a unit, how long it lasts, and what follows when it is
 * added. The landing test runs can_land, then resist_roll with the overridable chance_roll inside
 * it, and keeps the roll's verdict per unit. inflict_list prepares duration, delta and lead text
 * for each condition and passes them to inflict, which adds the condition through add_condition
 * and finishes in log_condition_change. Neither inflict function repeats the landing test, so a
 * caller must have made it before. While inflict_list runs, acting_ names the entry in the user's
 * role, which is how a reflected condition is credited to the reflecting unit.
 */
#include "battle/logic/conditions/conditions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/context/condition_flags.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace cf = condition_flags;

namespace {

constexpr std::int32_t kBerserk = 0x24000008;
constexpr std::int32_t kTurned = 0x24000009;
constexpr std::int32_t kForm = 0x24000012;
constexpr std::int32_t kCursedGear = 0x24000014;
// Must stay equal to kHugConditionId in condition_composer.h.
constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kConfused = 0x24000006;
constexpr std::int32_t kDormant = 0x24000019;

// Copies the four bytes out, which avoids alignment and aliasing trouble. The offset is not
// checked, so four bytes from it must lie inside the record.
std::int32_t passive_int_at(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

bool is_player_unit(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
bool is_companion_unit(const unit::unit_t& unit) { return (unit.type & 0x02) != 0; }

bool contains_id(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The player's worn category-7 items whose level can still drop.
std::vector<data::item_t*> degradable_gear(const unit::unit_t& player) {
  std::vector<data::item_t*> items;
  const std::int32_t race = player.base_info != nullptr ? player.base_info->id : 0;
  // The limit is the negated config value: with 99 an item at level -98 can still drop to -99, and
  // one at -99 is left out. The returned pointers point into the bag's records and last only as
  // long as those stay in place.
  const std::int32_t floor = -get_config_int(10, 99);
  for (data::item_t& item : data::bag_section().records())
    if (item.is_equipment() && item.item_type() == 7 && item.wearer == race && item.level > floor)
      items.push_back(&item);
  return items;
}

std::string narrow(const bt_message_t& message) { return to_narrow_text(message).c_str(); }

// Conditions with a log line: the message of variant 1 (variant 0 is the next one) and the
// presentation code.
struct condition_line_t {
  std::int32_t id;
  std::int32_t message;
  std::int32_t code;
};
// An id missing here has neither line nor code. Code 0 means a line without a presentation code:
// 0x24000001 uses message 22 when new, 23 when already held, and code 18, while 0x24000005 has
// only its messages 34 and 35.
constexpr condition_line_t kConditionLines[] = {
    {0x24000001, 22, 18}, {0x24000002, 25, 19}, {0x24000003, 28, 20}, {0x24000004, 31, 21}, {0x24000005, 34, 0},
    {0x24000006, 37, 23}, {0x24000007, 152, 0}, {0x24000008, 40, 25}, {0x24000009, 43, 0},  {0x2400000a, 48, 0},
    {0x2400000b, 57, 0},  {0x2400000c, 51, 0},  {0x2400000d, 59, 0},  {0x2400000e, 54, 0},  {0x2400000f, 61, 0},
    {0x24000010, 63, 0},  {0x24000011, 74, 0},  {0x24000015, 45, 0},  {0x24000017, 57, 0},  {0x24000018, 61, 0},
    {0x2400001a, 169, 0}, {0x2400001b, 66, 0},  {0x2400001f, 187, 0}, {0x24000021, 190, 0}, {0x24000022, 77, 0},
    {0x24000023, 225, 0}, {0x24000032, 265, 0}, {0x24000035, 269, 0}, {0x24000036, 272, 0},
};

}  // namespace

std::pair<std::int32_t, std::int32_t> condition_line_entry(std::int32_t condition_id) {
  for (const condition_line_t& line : kConditionLines)
    if (line.id == condition_id) return {line.message, line.code};
  return {0, 0};
}

// Returns an empty string for a condition without a table entry, which emit_line then drops.
std::string compose_condition_line(std::int32_t condition_id, const unit::unit_t& unit, bool newly) {
  const std::int32_t message = condition_line_entry(condition_id).first;
  if (message == 0) return {};
  bt_message_t text = get_bt_message(newly ? message : message + 1, 0);
  fill_id_name(text, condition_id);
  unit::fill_unit_name(text, unit);
  return narrow(text);
}

// The result indexes both the record's durations and, in inflict_list, params[1 + side], so the
// two tables must keep the same side order.
std::int32_t condition_side(const unit::unit_t& unit, const info::conditioninf_t& condition) {
  std::int32_t side = side_index(side_byte_b(unit));
  if (side == 1 && cf::mode3_boss_side(condition) && game_mode_state().mode == 3) side = 2;
  return side;
}

bool same_side(const unit::unit_t& a, const unit::unit_t& b) {
  // The player bit is tested first, so a unit with both bits set counts as the player.
  auto category = [](const unit::unit_t& unit) { return is_player_unit(unit) ? 0 : is_companion_unit(unit) ? 1 : 2; };
  return category(a) == category(b);
}

// The sum is made in 64 bits so that it can be compared with the 32-bit limits before narrowing:
// 2147483647 + 1 gives kEndless instead of wrapping to a negative length.
std::int32_t add_duration(std::int32_t a, std::int64_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return cf::kEndless;
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

// An unset duration is first read from the record, then the adjustments run in a fixed order. For
// example 4 with delta -1 becomes 3, a side bonus of 2 makes it 5, and kBerserk on a unit other
// than the player doubles that to 10.
std::int32_t condition_duration(const unit::unit_t& target, const info::conditioninf_t& condition, std::int32_t slot,
                                std::int32_t duration, std::int32_t delta, const unit::unit_t* user) {
  if (duration == kConditionUnset) {
    // Only slot 1 selects the second row; any other slot value falls back to the first.
    const int row = slot == 1 ? 1 : 0;
    const int side = condition_side(target, condition);
    auto widen = [](std::int16_t value) { return value >= 0x7fff ? cf::kEndless : static_cast<std::int32_t>(value); };
    const std::int32_t low = widen(condition.durations[row][side][0]);
    const std::int32_t high = widen(condition.durations[row][side][1]);
    // Equal bounds cost no random draw, and a pair stored in reverse order still gives a valid
    // range.
    duration = low == high ? low : draw_between(rule_stream_t::general, std::min(low, high), std::max(low, high));
  }
  // Zero and negative lengths pass through untouched, so no bonus can bring them to life.
  if (!cf::no_duration_bonus(condition) && duration > 0) {
    // The floor of 1 guards the delta alone; the side bonus is added after it.
    if (delta != 0) duration = std::max(1, add_duration(duration, delta));
    // Without a user the target gets the bonus for the other side, index 1.
    const bool own_side = user != nullptr && same_side(*user, target);
    duration = add_duration(duration, condition.side_bonus[own_side ? 0 : 1]);
    if (condition.id == kBerserk && !is_player_unit(target)) duration = add_duration(duration, duration);
  }
  // A companion whose controller shortens its conditions loses 1 here; that controller flag
  // belongs to the turn logic and reads clear until it exists.
  return duration;
}

add_condition_result_t add_condition(unit::unit_t& unit, const info::conditioninf_t& condition, std::int32_t slot,
                                     std::int32_t duration, std::int32_t delta, const unit::unit_t* user) {
  add_condition_result_t result;
  const std::int32_t length = condition_duration(unit, condition, slot, duration, delta, user);
  // Taken before the add, because inflict and the change log tell a new condition from a held one
  // by comparing this list with the later one.
  result.before = unit.get_condition_ids();
  const bool had_hug = contains_id(result.before, kHug);
  const bool had_confusion = contains_id(result.before, kConfused);
  result.added = unit.add_condition(condition, static_cast<double>(length)).changed;
  if (result.added) {
    // Remembers who caused these two conditions on the player, by type and base id; an inflicter
    // without a base record is stored with id 0.
    if (is_player_unit(unit) && (condition.id == 0x24000001 || condition.id == kHug) && user != nullptr) {
      auto& cause = data::condition_cause(data::dungeon_state_for_write(), condition.id);
      cause = {static_cast<std::uint32_t>(user->type), user->base_info != nullptr ? user->base_info->id : 0};
    }
    // Cancelling happens only after a successful add, so a refused condition removes nothing. A
    // zero entry is an empty slot.
    for (int i = 0; i < 3; ++i) {
      const std::int32_t cancelled = condition.cancels[i];
      if (cancelled != 0) unit.remove_condition(cancelled);
    }
    if (cf::removes_dormancy(condition)) unit.remove_condition(kDormant);
  }
  // Read after the cancellations, so the list also reflects the conditions they took away.
  result.after = unit.get_condition_ids();
  // Losing confusion counts as well as gaining it, for instance when the new condition cancels it.
  if (had_confusion != contains_id(result.after, kConfused)) mark_moved(unit.shared_unit());
  if (!had_hug && contains_id(result.after, kHug) && unit.hug) {
    const std::int32_t dir = unit.hug->dir;
    // The direction opposite to the hugged unit's: 2 gives 6 and 7 gives 3. It stays -1 for a hug
    // that was already there or a direction outside 0 to 7, and inflict then turns nobody.
    if (dir >= 0 && dir <= 7) result.hug_dir = (dir + 4) % 8;
  }
  return result;
}

// The neutral answer: it uses no draw and leaves the decision to the target's resistance.
std::int32_t base_add_condition_t::chance_roll(target_entry_t&, const info::conditioninf_t&) { return 0; }

// Tests fixed conditions only, without a draw or a change, so it can be asked repeatedly. Units
// below 1 HP are refused.
bool base_add_condition_t::can_land(const target_entry_t& target, const info::conditioninf_t* condition) const {
  if (condition == nullptr || !target.unit || target.unit->get_raw_hp() < 1.0) return false;
  const unit::unit_t& unit = *target.unit;
  // Gear is judged only by whether something can still be lowered; the immunities below do not
  // apply to it.
  if (condition->id == kCursedGear) return is_player_unit(unit) && !degradable_gear(unit).empty();
  if (cf::record_immune(unit.info)) return false;
  if (cf::immune_companions(*condition) && is_companion_unit(unit)) return false;
  if (cf::blocked_by_passive_38(*condition) && unit.has_passive(38)) return false;
  // A hug needs both ends free, so it fails if either the target or the user is already in one.
  if (condition->id == kHug) {
    if (unit.has_condition(kHug)) return false;
    if (user != nullptr && user->unit && user->unit->has_condition(kHug)) return false;
  }
  return true;
}

// Order matters: full immunity and the repeat guard come before chance_roll, so even its answer 1
// cannot overrule them. With `force` both are skipped along with the resistance, and only a
// chance_roll of -1 fails.
bool base_add_condition_t::resist_roll(target_entry_t& target, const info::conditioninf_t& condition, bool force) {
  if (force) return chance_roll(target, condition) >= 0;
  const unit::unit_t& unit = *target.unit;
  const std::int32_t side = condition_side(unit, condition);
  const rule_stream_t stream = target_stream(side_byte_b(unit));
  double resistance = 0.0;
  // Each kind-3 entry adds to `resistance`; a true result means the condition is refused outright,
  // whatever the sum.
  if (unit.each_passive(3, [&](const info::passiveinf_t& entry) {
        return add_condition_resistance(entry, condition, side, resistance);
      }))
    return false;
  // Guards the player against a condition already held. The roll stands last in the test, so the
  // stream is drawn from only when all the rest applies.
  if (is_player_unit(unit) &&
      (cf::repeat_guard_1(condition) || cf::repeat_guard_2(condition) || cf::generic(condition)) &&
      condition.id != kCursedGear && unit.has_condition(condition.id) &&
      roll_chance(stream, get_config_real(40, 0.0)))
    return false;
  const std::int32_t roll = chance_roll(target, condition);
  if (roll == 1) return true;
  if (roll == -1) return false;
  if (resistance > 0.0 && user != nullptr && user->unit && user->unit->has_passive(100)) {
    // Every matching entry takes its share of the original value, so reductions add up instead of
    // compounding. From 0.5, one factor of 2 removes 0.25 and a second removes another 0.25,
    // leaving 0. A factor of 0 is skipped because it is the divisor.
    const double before = resistance;
    user->unit->each_passive(100, [&](const info::passiveinf_t& entry) {
      const double factor = entry.addend;
      if ((entry.value_id == condition.id || entry.value_id == cf::kWildcard) && factor != 0.0)
        resistance -= (factor - 1.0) * before / factor;
      return false;
    });
  }
  return !roll_chance(stream, resistance);
}

bool base_add_condition_t::is_hit_condition(target_entry_t& target, const info::conditioninf_t* condition) {
  if (!can_land(target, condition)) return false;
  // The key is the unit alone: the first roll stands for the rest of this action, even when a
  // different condition is asked about. 0 means hit and 1 resisted, while can_land is tested
  // afresh on each call.
  auto found = condition_verdicts.find(target.unit.get());
  if (found == condition_verdicts.end())
    found = condition_verdicts.emplace(target.unit.get(), resist_roll(target, *condition, false) ? 0 : 1).first;
  return found->second == 0;
}

namespace {

// The skill's attack record (kind 2) with the first parameter flag bit 0 set and the second
// parameter flag bit 1 clear.
bool has_reflectable_attack(std::int32_t skill_id) {
  for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | 0x800000)) {
    if (effect.effect_kind != 2) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&effect.params[0]);
    if ((bytes[0] & 0x01) != 0 && (bytes[1] & 0x02) == 0) return true;
  }
  return false;
}

// The skill record's never-reflected flag.
bool never_reflected(const info::skillinf_t* skill) { return skill != nullptr && (skill->flags_86 & 0x02) != 0; }

}  // namespace

// The answer is cached by serial, so repeated questions agree and the chance is drawn at most once
// per unit.
std::int32_t base_add_condition_t::reflection_check(const target_entry_t& target) {
  const std::int32_t serial = target.unit->serial;
  auto found = reflection_cache.find(serial);
  if (found != reflection_cache.end()) return found->second;
  std::int32_t mode = 0;
  const info::skillinf_t* skill = context != nullptr ? context->skill : nullptr;
  // Nothing is reflected back at the user itself, nor from a floor object, nor for a skill flagged
  // against it.
  const bool allowed = is_reflectable(*record) && !never_reflected(skill) &&
                       (user == nullptr || target.unit != user->unit) && lead == nullptr &&
                       (context == nullptr || context->floor_object_record == nullptr);
  if (allowed) {
    // Passive 101 wins over 137 and needs no draw.
    if (target.unit->has_passive(101)) {
      mode = 1;
    } else if (target.unit->has_passive(137) && skill != nullptr && has_reflectable_attack(skill->id)) {
      const double v = passive_value_sum(*target.unit, 137);
      // A sum of 1 or more is certain and 0 or less is impossible, both without a draw; 0.3
      // reflects when the draw falls below 0.3.
      if (v >= 1.0 || (v > 0.0 && v > draw_real(rule_stream_t::reflection))) mode = 2;
    }
  }
  reflection_cache.emplace(serial, mode);
  return mode;
}

// A line goes to one place only: the hook if set, otherwise the act record. With neither it is
// dropped, as are null and empty texts.
void base_add_condition_t::emit_line(const log_text_t& text) {
  if (!text || text->empty()) return;
  if (rule_hooks().log_line) {
    rule_hooks().log_line(*text);
  } else if (act != nullptr) {
    append_show_log(*act, text);
  }
}

bool base_add_condition_t::inflict(act::subject_t& subject, target_entry_t& target,
                                   const info::conditioninf_t& condition, std::int32_t slot, std::int32_t duration,
                                   std::int32_t delta, bool log, const log_text_t& lead, const log_text_t& success) {
  unit::unit_t& unit = *target.unit;
  // acting_ is set only inside inflict_list; a direct call falls back to the action's user, which
  // may be null.
  target_entry_t* acting = acting_ != nullptr ? acting_ : user;
  // This id never becomes a condition on the unit. Every eligible item loses one level and gets
  // its own line, and the result tells whether any item was lowered.
  if (condition.id == kCursedGear) {
    if (!is_player_unit(unit)) return false;
    bool lowered = false;
    const std::vector<data::item_t*> gear = degradable_gear(unit);
    if (!gear.empty()) data::bag_section().modify();
    for (data::item_t* item : gear) {
      --item->level;
      bt_message_t text = get_bt_message(80, 0);
      fill_id_name(text, item->id);
      emit_line(std::make_shared<const std::string>(narrow(text)));
      unit.reset_caches();
      lowered = true;
    }
    return lowered;
  }
  unit::unit_t* acting_unit = acting != nullptr ? acting->unit.get() : nullptr;
  add_condition_result_t result = add_condition(unit, condition, slot, duration, delta, acting_unit);
  // Needs the id absent before and present after; the controller changes below depend on this, not
  // on `added` alone.
  const bool newly = !contains_id(result.before, condition.id) && contains_id(result.after, condition.id);
  if (result.added) {
    if (condition.id == kHug && acting != nullptr) acting->hugging = 1;
    // Keeps the smallest bad id and a count: 0x24000006 followed by 0x24000003 leaves 0x24000003
    // with a count of 2. The count of 0 marks the stored id as not yet valid.
    if (cf::counted_as_bad(condition)) {
      if (target.bad_condition_count == 0 || condition.id < target.lowest_bad_condition)
        target.lowest_bad_condition = condition.id;
      ++target.bad_condition_count;
    }
    if (cf::marks_target(condition)) target.marks_target = 1;
  }
  if (dynamic_cast<unit::npc_unit_t*>(&unit) != nullptr && newly) {
    if (condition.id == kBerserk) unit.get_controller().words[0] = 0;
    if (condition.id == kTurned && acting_unit != nullptr && same_side(*acting_unit, unit) &&
        rule_hooks().controller_word)
      rule_hooks().controller_word(unit, kTurned, 1);
  }
  // The lead line appears even if the add failed; the success line does not. Both precede the
  // condition's own line.
  if (lead) emit_line(lead);
  if (success && result.added) emit_line(success);
  // The unit in the user's role turns to face the one it hugs, and the act record must show the
  // same.
  if (result.hug_dir >= 0 && acting_unit != nullptr && act != nullptr) {
    unit::unit_t* holder = acting_unit;
    holder->dir = result.hug_dir;
    // If the hugged unit is already among the act's subjects, units moved by the follow-up get
    // their snapshots refreshed; otherwise only the user's recorded area is updated.
    const bool shown = std::any_of(act->subjects.begin(), act->subjects.end(),
                                   [&](const act::subject_t& shown_subject) { return shown_subject.serial == unit.serial; });
    if (shown) {
      act::action_t* record_of_act = act;
      hug_follow(*holder, [record_of_act](unit::unit_t& moved, const grid_rect_t& old_area) {
        refresh_snapshot(*record_of_act, moved, old_area);
      });
    } else {
      act->user.area = holder->area;
    }
    act->user_facing = result.hug_dir;
    act->user_facing_changed = true;
    act->extra_suborders.push_back(std::make_shared<act::begin_hug_so>(holder->serial, unit.serial));
  }
  log_condition_change(subject, target, condition.id, result.before, log);
  if (result.added) target.condition_added = 1;
  return result.added;
}

void base_add_condition_t::log_condition_change(act::subject_t& subject, target_entry_t& target,
                                                std::int32_t condition_id, const std::vector<std::int32_t>& before,
                                                bool log) {
  unit::unit_t& unit = *target.unit;
  // Read again here, so `before` must be the list from before the add, not a fresh one.
  const std::vector<std::int32_t> after = unit.get_condition_ids();
  if (!contains_id(before, kConfused) && contains_id(after, kConfused)) {
    // Picks evenly among the seven directions other than the current one. Facing 3, a draw of 3 is
    // replaced by 7 and other draws stand; facing 7, no draw from 0 to 6 can match.
    std::int32_t dir = draw_between(rule_stream_t::facing, 0, 6);
    if (dir == unit.dir) dir = 7;
    unit.dir = dir;
    subject.facing = dir;
  }
  // A condition not on the unit afterwards gets no line or code. The code does not depend on
  // `log`, so a silent change can still carry one.
  if (contains_id(after, condition_id)) {
    const auto [message, code] = condition_line_entry(condition_id);
    if (message != 0 && log)
      emit_line(std::make_shared<const std::string>(
          compose_condition_line(condition_id, unit, !contains_id(before, condition_id))));
    if (code != 0 && cf::record_shows_codes(unit.info)) subject.codes.push_back(code);
  }
  // Set on every call, even when the two id lists are equal.
  target.changed = 1;
  if (rule_hooks().compose_change_log && act != nullptr)
    rule_hooks().compose_change_log(*act, unit, before, after, 0);
}

void base_add_condition_t::reflection_line(act::subject_t& subject, const target_entry_t& target) {
  // Set before the visibility test, so an unseen reflection is still recorded and only its line is
  // left out.
  subject.reflected = true;
  const unit::unit_t& unit = *target.unit;
  if (rule_hooks().is_shown && !rule_hooks().is_shown(unit)) return;
  const std::int32_t skill_id = context != nullptr && context->skill != nullptr ? context->skill->id : 0;
  bt_message_t text;
  // A skill without a text of its own gets message 194, naming only the unit; otherwise message
  // 193 names the skill too.
  if (get_bt_text(1, skill_id).empty()) {
    text = get_bt_message(194, 0);
    unit::fill_unit_name(text, unit);
  } else {
    text = get_bt_message(193, 0);
    unit::fill_unit_name(text, unit);
    fill_skill_name(text, skill_id);
  }
  emit_line(std::make_shared<const std::string>(narrow(text)));
}

bool base_add_condition_t::inflict_list(act::subject_t& subject, target_entry_t& target, target_entry_t& acting,
                                        const std::vector<const info::conditioninf_t*>& conditions,
                                        act::subject_t* reflection_subject) {
  // Only the first condition of the list decides this code, so it is added at most once per call.
  if (!conditions.empty() && conditions.front() != nullptr &&
      (needs_hit_check(*record) || (context != nullptr && context->floor_object_record != nullptr)) &&
      cf::repeat_guard_1(*conditions.front()) && (record->flags_85 & 0x20) == 0 &&
      cf::record_shows_codes(target.unit->info) && act != nullptr && (act->flags & 0x01) != 0)
    subject.codes.push_back(12);
  // Restored after the loop, so a nested call gives the outer one its own acting entry back. An
  // early return added in between would leave acting_ pointing at the wrong entry.
  target_entry_t* saved = acting_;
  acting_ = &acting;
  bool any = false;
  for (const info::conditioninf_t* condition : conditions) {
    if (condition == nullptr) continue;
    const std::int32_t side = condition_side(*target.unit, *condition);
    // Sides 0 to 2 read params[1] to params[3]; params[4] is the slot.
    std::int32_t duration = record->params[1 + side];
    const float bound = record->factors[2];
    // Only an explicit duration is stretched: 5 with a bound of 3.0 ends between 5 and 8. The
    // limit is capped before the cast because converting a float beyond the 32-bit range is
    // undefined.
    if (duration != kConditionUnset && bound > 0.0f) {
      const auto limit = bound >= 2147483647.0f ? 0x7fffffff : static_cast<std::int32_t>(bound);
      duration = add_duration(duration, draw_between(rule_stream_t::general, 0, limit));
    }
    // Summed in 64 bits and clamped afterwards, so several large entries cannot wrap around. The
    // total reaches condition_duration as its delta.
    std::int64_t modifier = 0;
    target.unit->each_passive(111, [&](const info::passiveinf_t& entry) {
      if (entry.value_id == condition->id) modifier += passive_int_at(entry, 20);
      return false;
    });
    const auto delta = static_cast<std::int32_t>(std::clamp<std::int64_t>(modifier, INT32_MIN, INT32_MAX));
    log_text_t lead;
    // Comparing the value with itself rejects NaN, and the magnitude test keeps the cast to a
    // message number in range. Only an action with an item gets this lead line.
    const float text_id = record->factors[3];
    if (context != nullptr && context->item_id != 0 && text_id == text_id && text_id != 0.0f &&
        std::abs(text_id) < 2147483647.0f) {
      bt_message_t text = get_bt_message(static_cast<std::int32_t>(text_id), 0);
      fill_id_name(text, context->item_id);
      lead = std::make_shared<const std::string>(narrow(text));
    }
    // Names the acting unit, which on a reflection is the one that reflected, and comes before the
    // lines of the condition itself.
    if (reflection_subject != nullptr) reflection_line(*reflection_subject, acting);
    const std::int32_t slot = record->params[4];
    if (inflict(subject, target, *condition, slot, duration, delta, true, lead, {})) any = true;
    // Runs for kForm on such a unit whether or not inflict succeeded.
    if (condition->id == kForm && dynamic_cast<unit::npc_unit_t*>(target.unit.get()) != nullptr &&
        rule_hooks().controller_word)
      rule_hooks().controller_word(*target.unit, kForm, 0);
  }
  acting_ = saved;
  return any;
}

}  // namespace velkor::battle::logic
