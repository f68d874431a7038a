/*
 * Carries out three kinds of companion summons before a use computes its effects. Each clears the
 * targets, checks that there is a user, settles which race comes, and joins through
 * companion_summon_t::join, which makes the newcomer a target of the use. Refusals come before any
 * dismissal, so a refused summon leaves the present companions where they are. Random choices draw
 * from a copy of the join stream, whose stored word moves one step per use that draws.
 */
#include "battle/logic/summons/summon_actions.h"

#include <algorithm>

#include "battle_records/bt_param.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/conditions/conditions.h"
#include "battle/logic/orders/effect_walks.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/orders/show_log.h"
#include "battle/unit/valet.h"
#include "data/party/valet_records.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kSummonRefusedText = 236;
constexpr std::int32_t kSummonParamBit = 0x00800000;
constexpr std::int32_t kRecordDuration = static_cast<std::int32_t>(0x80000000u);

// The join stream as a source of 31-bit outputs for the uniform integer draw.
struct join_source_t {
  // Held by reference, so successive draws advance the caller's generator and do not repeat the
  // same number.
  xorshift32_t& generator;
  std::uint32_t next() { return generator.next31(); }
};

// A copy of the join stream to draw from; the stored stream moves on by one step.
xorshift32_t take_join_copy() {
  // The copy starts from the word as it was before the step. Callers may draw from it as often as
  // they like without moving the stored stream further.
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), data::rule_stream_t::join);
  const xorshift32_t copy(word);
  xorshift32_t stored(word);
  stored.next();
  word = stored.state();
  return copy;
}

// Where a replaced companion stood: the cell of its hug record while it has one.
grid_point_t standing_point(const unit::unit_t& unit) {
  // While a hug lasts the unit's own area is not used: a holder answers with the holder's cell, a
  // held unit with the partner's cell.
  if (unit.hug) return unit.hug->holder_cell;
  if (const std::shared_ptr<unit::hug_t> held = unit.hugged_by.lock()) return held->partner_cell;
  return {unit.area.x0, unit.area.z0};
}

// Looks for the fullest state first: a companion's own record, then the player's progress, and for
// any other unit a state built from its level alone.
info::level_record_t level_state_of(system_t& system, const unit::unit_t& unit) {
  if (const auto* companion = dynamic_cast<const unit::valet_unit_t*>(&unit))
    if (const info::level_record_t* data = companion->get_data()) return *data;
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  if (player && static_cast<const void*>(player.get()) == static_cast<const void*>(&unit))
    return data::player_progress();
  return info::level_record_t(unit.get_level());
}

// The gained condition's line and the composer's wording of the change.
void show_gained_condition(act::action_t& action, target_entry_t& snapshot, std::int32_t condition_id,
                           const std::vector<std::int32_t>& before) {
  unit::unit_t& unit = *snapshot.unit;
  const std::vector<std::int32_t> after = unit.get_condition_ids();
  // A condition that did not take hold is not shown. One the unit already had is still shown, but
  // worded as not new.
  if (std::find(after.begin(), after.end(), condition_id) == after.end()) return;
  const bool newly = std::find(before.begin(), before.end(), condition_id) == before.end();
  // An id without a line of its own skips the line, yet the snapshot is marked changed and the
  // composer still runs.
  if (condition_line_entry(condition_id).first != 0)
    append_show_log(action,
                    std::make_shared<const std::string>(compose_condition_line(condition_id, unit, newly)));
  snapshot.changed = 1;
  if (rule_hooks().compose_change_log) rule_hooks().compose_change_log(action, unit, before, after, 0);
}

}  // namespace

// The list holds references, so the units outlive their removal from the unit map while callers
// dismiss them one by one.
std::vector<std::shared_ptr<unit::unit_t>> present_companions(system_t& system) {
  std::vector<std::shared_ptr<unit::unit_t>> units;
  system.collect_counted_companions(
      false, [&units](std::shared_ptr<unit::unit_t> unit) { units.push_back(std::move(unit)); });
  return units;
}

void companion_summon_t::clear_targets() {
  if (use_targets != nullptr) use_targets->clear();
}

std::shared_ptr<unit::unit_t> companion_summon_t::join(std::int32_t race, std::int32_t record_id,
                                                       const join_place_t& place, std::int32_t type,
                                                       std::int32_t id, target_entry_t** snapshot) {
  target_entry_t* made = nullptr;
  std::shared_ptr<unit::unit_t> unit =
      join_companion(*world, *act, newcomers_, race, record_id, place, type, id, &made);
  // The targets get a plain pointer, while newcomers_ owns the entry; it must therefore outlast
  // the use's target list.
  if (unit && use_targets != nullptr) use_targets->push_back(made);
  if (snapshot != nullptr) *snapshot = made;
  return unit;
}

void companion_summon_t::refuse(std::int32_t race) {
  bt_message_t text = get_bt_message(kSummonRefusedText, 0);
  fill_race_name(text, race);
  append_show_log_move<5>(*act, std::make_shared<const std::string>(to_narrow_text(text).c_str()));
}

// Present companions leave with their lines before the newcomer is placed, so the cells they stood
// on are free for the search around the user.
bool summon_t::before_compute(const targets_t&) {
  clear_targets();
  if (world == nullptr || user == nullptr || !user->unit) return false;
  const std::int32_t race = context != nullptr ? context->summoned_race : 0;
  if (game_mode_state().floor_flag) {
    refuse(race);
    return false;
  }
  // The list is built before the dismissal starts, so erasing units from the map cannot disturb
  // the walk.
  dismiss_companions_in_action(*world, *act, present_companions(*world), false);
  join_place_t place;
  place.position = user->unit->area;
  const std::shared_ptr<unit::unit_t> newcomer = join(race, 0, place, 0, 0);
  if (!newcomer) return false;
  act->aim_area = newcomer->area;
  return true;
}

bool s_summon_t::before_compute(const targets_t&) {
  clear_targets();
  if (world == nullptr || user == nullptr || !user->unit) return false;
  std::vector<std::shared_ptr<unit::unit_t>> present = present_companions(*world);

  std::vector<std::shared_ptr<unit::unit_t>> kept;
  for (const auto& unit : present)
    if (is_present_unit(*unit)) kept.push_back(unit);
  // Using the summon while such a companion is present sends it away and ends there. That counts
  // as success, though nobody joins, and other companions stay.
  if (!kept.empty()) {
    dismiss_companions_in_action(*world, *act, kept, false);
    return true;
  }

  std::int32_t race = record->params[0];
  if (race == -1) {
    // The record id is looked up without the summon bit: 0x00800012 would find the parameters of
    // 0x00000012.
    const weighted_units_t listed = param_deliverable_units(find_bt_param(record->id & ~kSummonParamBit), 0);
    // An empty list would send the present companion away for a race that cannot come.
    if (listed.entries.empty()) return false;
    xorshift32_t drawn = take_join_copy();
    const info::unitinf_t* const* picked =
        data::pick_weighted(drawn, std::span(listed.entries), listed.total);
    race = picked != nullptr && *picked != nullptr ? (*picked)->id : -1;
  }
  if (race == 0) return false;
  // Checked after the draw, so a refused use with a drawn race has already moved the join stream.
  if (game_mode_state().floor_flag) {
    refuse(race);
    return false;
  }

  // Just the first companion hands on its cell and level, though every present one is dismissed.
  // The pointer stays valid after that because the present list still owns the unit.
  const unit::unit_t* replaced = present.empty() ? nullptr : present.front().get();
  join_place_t place;
  place.position = user->unit->area;
  std::int32_t old_race = 0;
  if (replaced != nullptr) {
    // Read before the dismissal, which takes the hug conditions away and could lose the cell.
    place.alternative = standing_point(*replaced);
    old_race = replaced->base_info != nullptr ? replaced->base_info->id : 0;
  }
  // A nonzero third parameter gives the newcomer the player's progress and text 243. If there is
  // no player, the level comes from the replaced companion or else the user, but the text stays
  // 243.
  const bool player_level = record->params[2] != 0;
  const std::shared_ptr<unit::player_unit_t> player = world->get_player();
  if (player_level && player) {
    (void)update_valet_record(race, data::player_progress());
  } else {
    const unit::unit_t& source = replaced != nullptr ? *replaced : *user->unit;
    (void)update_valet_record(race, level_state_of(*world, source));
  }

  // Quiet, because the join line can name the replaced race itself: type 1 with an old race other
  // than 0 or 1 reads text 238.
  dismiss_companions_in_action(*world, *act, present, true);
  target_entry_t* snapshot = nullptr;
  const std::shared_ptr<unit::unit_t> newcomer =
      join(race, record->id, place, player_level ? 2 : 1, old_race, &snapshot);
  if (!newcomer) return false;
  if (const info::conditioninf_t* condition = info::find_conditioninf(record->params[1]);
      condition != nullptr && record->params[1] != 0) {
    // Taken before the condition is added, so that show_gained_condition can tell a new condition
    // from one already held.
    const std::vector<std::int32_t> before = newcomer->get_condition_ids();
    add_condition(*newcomer, *condition, 0, kRecordDuration, 0, user->unit.get());
    show_gained_condition(*act, *snapshot, condition->id, before);
  }
  act->aim_area = newcomer->area;
  return true;
}

bool r_summon_t::before_compute(const targets_t&) {
  clear_targets();
  if (world == nullptr || user == nullptr || !user->unit) return false;
  std::vector<std::int32_t> candidates;
  const std::set<std::int32_t>& active = data::active_valets();
  // Candidates are recorded companions that are marked active and not alive in the battle, so
  // nobody is called twice.
  for (const auto& [race, entry] : data::valets())
    if (active.count(race) != 0 && !world->is_unit_alive(race, false)) candidates.push_back(race);

  xorshift32_t drawn = take_join_copy();
  join_source_t source{drawn};
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    // Shuffles in place, swapping entry i with one from 0 to i inclusive. Three candidates take
    // two draws, the first from 0 to 1 and the second from 0 to 2.
    const auto j = draw_uniform_int_from(source, 0, static_cast<std::int32_t>(i), 0x7fffffffu);
    std::swap(candidates[i], candidates[static_cast<std::size_t>(j)]);
  }
  const std::int32_t condition_id = record->params[1];
  const info::conditioninf_t* condition = condition_id != 0 ? info::find_conditioninf(condition_id) : nullptr;
  // Set before anyone is placed, so the recall counts as used even when no companion finds a cell.
  data::companions_recalled(data::dungeon_state_for_write()) = true;

  const unit::unit_t& caller = *user->unit;
  // The search starts at the caller's area; its own cell as a fixed place would put the
  // companion on top of it.
  join_place_t place;
  place.position = caller.area;
  std::int32_t came = 0;
  // Counts attempts, not arrivals: with a first parameter of 2 and three candidates, one failed
  // placement leaves at most one companion coming.
  for (std::int32_t left = record->params[0]; left > 0 && !candidates.empty(); --left) {
    const std::int32_t race = candidates.back();
    candidates.pop_back();
    // Type 0 keeps the plain join text, and id 1 sets the flag handed to the placement.
    const std::shared_ptr<unit::unit_t> newcomer = join(race, record->id, place, 0, 1);
    if (!newcomer) continue;
    if (condition != nullptr) add_condition(*newcomer, *condition, 0, record->params[2], 0, &caller);
    ++came;
  }
  // One arrival is enough for success; no candidates or nothing but failed placements make the use
  // fail.
  return came > 0;
}

}  // namespace velkor::battle::logic
