/*
 * Turns enemy units into companions of the party, either by a deliberate attempt or right after a
 * defeat. In an attempt, the target is resolved to the race it yields, a hit code is settled and
 * remembered, and applying it adds the companion, undoes hugs and darkness and reserves a
 * placement. After a defeat there are no codes and no attempt count, just a set of conditions and
 * a join chance. Both ways list the party bonuses before adding the companion, because the
 * announcement is the difference between the two lists.
 */
#include "battle/logic/summons/capture_actions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle_records/devil_skills.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/conditions/condition_composer.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/unit/player.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "data/sections/game_sections.h"
#include "data/sections/reserves.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kDarknessCondition = 0x24000028;

// The base record wins over the current one when a unit carries both; a unit with neither gives 0.
std::int32_t captured_race_of(const unit::unit_t& unit) {
  const info::unitinf_t* record = unit.base_info != nullptr ? unit.base_info : unit.info;
  return record != nullptr ? record->id : 0;
}

bool is_player_flagged(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
bool is_companion_flagged(const unit::unit_t& unit) { return (unit.type & 0x02) != 0; }

// Entries without a record are skipped, and without a world the list is empty, so the later
// comparison finds nothing to announce.
std::vector<std::int32_t> party_bonus_ids(system_t* world) {
  std::vector<std::int32_t> ids;
  if (world == nullptr) return ids;
  for (const info::skill_ref_t& entry : world->get_devil_skills().skills)
    if (entry.entry != nullptr) ids.push_back(entry.entry->skill_id);
  return ids;
}

// Text 235 for each party bonus that the join opened.
void announce_new_bonuses(act::action_t* act, system_t* world, const std::vector<std::int32_t>& before) {
  if (act == nullptr) return;
  for (std::int32_t id : party_bonus_ids(world)) {
    // With 5 and 9 open before and 5, 9 and 12 open now, 12 alone gets a line.
    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
    bt_message_t message = get_bt_message(235, 0);
    fill_tag_narrow(message, 1, get_bt_text(1, id), L"[ff80ff]");
    append_show_log_move<8>(*act, message_line(message));
  }
}

// The level a captured companion joins at: the player's, or no limit without a player.
std::int32_t joining_level(system_t* world) {
  if (world != nullptr && world->get_player()) return data::player_progress().level;
  return INT_MAX;
}

// The companion appears later beside the player, or where the captured unit stood.
void reserve_companion(system_t* world, const unit::unit_t& captured, std::int32_t race) {
  std::shared_ptr<unit::player_unit_t> player = world != nullptr ? world->get_player() : nullptr;
  const grid_rect_t& area = player ? player->area : captured.area;
  // The upper bounds of an area are exclusive and the halving rounds down, so a one-cell area from
  // 4 to 5 gives (4 + 5) / 2 = 4, its own cell.
  const grid_point_t centre{(area.x0 + area.x1) / 2, (area.z0 + area.z1) / 2};
  data::reserves().pairs.emplace_back(race, static_cast<std::int32_t>(to_grid_no(centre)));
}

// Lines are optional: without an action the callers go on silently.
void append_unit_line(act::action_t* act, std::int32_t id, const unit::unit_t& unit) {
  if (act != nullptr) append_show_log_move(*act, unit_line(id, unit));
}

void append_success_line(act::action_t* act, std::int32_t id, const unit::unit_t& unit) {
  if (act != nullptr) append_show_log_move<7>(*act, unit_line(id, unit));
}

}  // namespace

// The fields are read by byte offset, seven values of four bytes from 4 up to the record's end at
// 32, so the offsets must stay in step with the record's layout.
capture_values_t capture_values(const info::captureinf_t& record) {
  capture_values_t values;
  values.race = int_at(&record, 4);
  values.certain = int_at(&record, 8);
  values.first = float_at(&record, 12);
  values.last = float_at(&record, 16);
  values.full_hp = float_at(&record, 20);
  values.threshold_hp = float_at(&record, 24);
  values.join = float_at(&record, 28);
  return values;
}

capture_info_t capture_target_info(const unit::unit_t& unit) {
  if (is_fixture(unit)) return {};
  // Such a unit yields its own race with no capture record. The missing record makes hit_code
  // refuse it unless it is flagged as a companion, and companions never reach the roll that reads
  // the record.
  if (side_byte_a(unit) != 0) return {captured_race_of(unit), nullptr, unit.info};
  const info::captureinf_t* record = info::find_captureinf(captured_race_of(unit));
  if (record == nullptr) return {};
  const std::int32_t race = capture_values(*record).race;
  return {race, record, info::find_unitinf(race)};
}

double capture_chance(const info::captureinf_t& record, std::int32_t attempts, double raw_hp, double max_hp) {
  const capture_values_t values = capture_values(record);
  // The values are passed by position, so their order has to match the fields of the rate record.
  const unit::unit_t::rate_record_t rate{values.certain, values.first, values.last, values.full_hp,
                                         values.threshold_hp};
  return unit::unit_t::hp_scaled_rate(values.race, rate, attempts, raw_hp, max_hp);
}

void release_hug_condition(act::action_t& action, unit::unit_t* unit, const unit::unit_t& captured) {
  // The captured unit itself is passed over here; its conditions are cleared as a whole at the end
  // of the capture.
  if (unit == nullptr || unit == &captured) return;
  // The ids are taken before the removal because the shown change is composed from the state
  // before and after it.
  const condition_ids_t before = unit->get_condition_ids();
  if (!unit->remove_condition(kHugConditionId).changed) return;
  compose_change_suborders(action, *unit, before, unit->get_condition_ids(), {}, 0, 5);
}

void clear_unit_conditions(unit::unit_t& unit) { (void)unit.clear_conditions(); }

// Not a pure query: the first call for a unit may count an attempt and draw a random number. The
// verdict is then kept for apply.
bool capture_t::is_hit(target_entry_t& target) {
  return target.unit && hit_code(target, capture_target_info(*target.unit)) == kCaptured;
}

std::int32_t capture_t::hit_code(target_entry_t& target, const capture_info_t& info) {
  unit::unit_t& unit = *target.unit;
  if (is_player_flagged(unit)) return kNotCapturable;
  // A companion skips the refusals below and gets kCaptured without a roll.
  const bool companion = is_companion_flagged(unit);
  if (!companion) {
    if (user != nullptr && user->unit && user->unit->serial == unit.serial) return kNotCapturable;
    if (!game_mode_state().written) return kCaptureNotSetUp;
    if ((side_byte_b(unit) & 0x06) != 0) return kNotCapturable;
    if (info.record == nullptr || info.info == nullptr) return kNotCapturable;
  }
  // Kept per unit, so that is_hit followed by apply counts one attempt and sees one outcome.
  // Without this the second call would roll again and could contradict the first.
  if (auto found = verdicts.find(&unit); found != verdicts.end()) return found->second;
  const std::int32_t code = companion ? kCaptured : roll(unit, info);
  verdicts.emplace(&unit, code);
  return code;
}

std::int32_t capture_t::roll(unit::unit_t& unit, const capture_info_t& info) {
  // Attempts are counted per resulting race, not per unit, and are written before the outcome is
  // known, so failures count too.
  std::int32_t& counted = data::capture_counts_section().modify()[info.race];
  // The counter stops at INT_MAX instead of overflowing.
  counted = counted == INT_MAX ? counted : counted + 1;
  const std::int32_t attempts = counted;
  // With a certain value of 5, the fifth attempt on the race succeeds whatever the HP, and no
  // number is drawn.
  if (attempts >= capture_values(*info.record).certain) return kCaptured;
  const double p = capture_chance(*info.record, attempts, unit.get_raw_hp(), unit.get_max_hp());
  if (p >= 1.0) return kCaptured;
  // The stream is drawn from only when the chance lies strictly between 0 and 1, so sure and
  // hopeless attempts leave the random sequence untouched.
  if (p > 0.0 && p > draw_real(rule_stream_t::capture)) return kCaptured;
  return unit.is_in_danger() ? kRollFailedInDanger : kRollFailed;
}

// The result is false for every code, so that apply can return it directly.
bool capture_t::report_failure(const unit::unit_t& unit, std::int32_t code) {
  switch (code) {
    case kCaptureNotSetUp:
      append_unit_line(act, 251, unit);
      break;
    case kRollFailed:
      append_unit_line(act, 93, unit);
      append_unit_line(act, 250, unit);
      break;
    case kNotCapturable:
      append_unit_line(act, 90, unit);
      break;
    default:
      append_unit_line(act, 93, unit);
      break;
  }
  return false;
}

bool capture_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit) return false;
  unit::unit_t& unit = *target.unit;
  if (unit.get_raw_hp() < 1.0) return false;
  const capture_info_t info = capture_target_info(unit);
  const std::int32_t code = hit_code(target, info);
  // A hit level below 2 fails even with a captured verdict. The attempt has been counted by then,
  // since hit_code ran first.
  if (subject.hit_level < 2) {
    if (subject.hit_level == 0) subject.hit_level = 1;
    return report_failure(unit, code);
  }
  if (code != kCaptured) return report_failure(unit, code);

  system_t* owner = unit.owner;
  // Has to be read before the companion is added, or its new bonuses would already be in the list
  // and go unannounced.
  const std::vector<std::int32_t> before = party_bonus_ids(owner);
  const data::valet_added_t added = data::add_captured_valet(info.race, joining_level(owner));
  if (added.record == nullptr) {
    if (subject.hit_level == 0) subject.hit_level = 1;
    append_unit_line(act, 90, unit);
    return false;
  }

  // With this bit set, the stored value can raise the companion's experience but not lower it: a
  // stored 250 lifts 100 to 250, a stored 80 leaves 100.
  if (owner != nullptr && owner->difficulty != nullptr && (byte_at(owner->difficulty, 192) & 0x08) != 0) {
    const std::int32_t stored = data::get_valet_youriki(info.race);
    if (added.record->level.experience < stored) {
      info::level_result_t ignored;
      added.record->level.set_experience(ignored, stored, data::get_valet_level_limit());
    }
  }

  // The unit may be the one hugging or the one being hugged; in both cases the other side has to
  // lose its hug condition.
  if (unit.hug) {
    std::shared_ptr<unit::unit_t> partner = unit::get_hug_partner(*unit.hug);
    if (act != nullptr) release_hug_condition(*act, partner.get(), unit);
  } else if (std::shared_ptr<unit::hug_t> held = unit.hugged_by.lock()) {
    std::shared_ptr<unit::unit_t> holder = unit::get_hug_holder(*held);
    if (act != nullptr) release_hug_condition(*act, holder.get(), unit);
  }
  // Must run before all conditions are cleared below, because the floor's darkness ends only if
  // this removal reports a change.
  if (unit.remove_condition(kDarknessCondition).changed && owner != nullptr && act != nullptr)
    end_darkness_so(*owner, *act);

  const bool companion = is_companion_flagged(unit);
  if (added.created) {
    ++companion_generation();
    reserve_companion(owner, unit, info.race);
    announce_new_bonuses(act, owner, before);
  } else if (companion) {
    subject.in_danger = 1;
  }
  // 3 for a unit already flagged as a companion, whether or not a record was created; otherwise 1
  // for a new companion and 2 when none was created.
  subject.amount = companion ? 3 : added.created ? 1 : 2;
  clear_unit_conditions(unit);
  // An enemy that created no new companion gets no success line.
  if (added.created)
    append_success_line(act, game_mode_state().floor_flag ? 215 : 178, unit);
  else if (companion)
    append_success_line(act, 233, unit);
  return true;
}

bool auto_capture_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit || user == nullptr || !user->unit) return false;
  unit::unit_t& unit = *target.unit;
  // The reverse of capture_t: the target must be below 1 HP. It must also stand on the other side
  // from the user, whose side byte has to be set.
  if (!(unit.get_raw_hp() < 1.0) || is_fixture(unit) || side_byte_a(unit) != 0) return false;
  if ((side_byte_b(unit) & 0x02) != 0 || side_byte_a(*user->unit) == 0) return false;
  const game_mode_state_t& mode = game_mode_state();
  if (mode.floor_flag || !mode.written) return false;
  const info::captureinf_t* record = info::find_captureinf(captured_race_of(unit));
  if (record == nullptr) return false;
  const capture_values_t values = capture_values(*record);
  // A race that has already joined is not won over a second time.
  if (data::has_valet(values.race)) return false;

  // Both sides are cut to whole numbers first, so 30.2 damage against 30.9 HP compares 30 with 30
  // and counts as one blow.
  const bool felled_at_once =
      subject.hit_level < 3 && std::trunc(target.damage_total) >= std::trunc(target.hp_snapshot);
  // After a single blow join_flag alone decides and nothing is drawn; any other defeat rolls
  // against the record's join chance.
  if (felled_at_once) {
    if (!join_flag) return false;
  } else if (!roll_chance(rule_stream_t::capture, values.join)) {
    return false;
  }

  system_t* owner = unit.owner;
  const std::vector<std::int32_t> before = party_bonus_ids(owner);
  const data::valet_added_t added = data::add_captured_valet(values.race, joining_level(owner));
  if (added.record == nullptr) return false;
  if (added.created) reserve_companion(owner, unit, values.race);
  ++companion_generation();
  announce_new_bonuses(act, owner, before);
  clear_unit_conditions(unit);
  // 4 tells this join apart from the results 1 to 3 of a deliberate capture.
  subject.amount = 4;
  append_success_line(act, 237, unit);
  return true;
}

}  // namespace velkor::battle::logic
