/*
 * Turns the areas found for a skill into one chosen area with its units, orders those units and
 * resolves the use against them. The choice favours the aimed unit and falls back to the nearest
 * area. Resolving gives each target a snapshot record and a hit level, then runs the actions that
 * apply to it and the follow-ups, all sharing one target_pass_t. The hooks in that pass may be
 * empty and are tested before each call. Steps can append records and so move them, which is why
 * records are taken again by index.
 */
#include "battle/logic/execution/hit_area.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/core/system.h"
#include "battle/logic/execution/execution_targets.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "vlib/buffered_stable_sort.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kWatchedCondition = 0x24000015;

// Twice the centre of an area: the same distances and directions in integers.
grid_point_t doubled_center(const grid_rect_t& area) { return {area.x0 + area.x1, area.z0 + area.z1}; }

// Squared distance of the doubled centres, four times the true one, so it serves for comparing
// only. Areas from (0,0) to (1,1) and from (3,0) to (5,1) have doubled centres (1,1) and (8,1) and
// give 49, where the true value is 12.25. The differences are widened to 64 bits before they are
// multiplied, so that large squares do not overflow 32 bits.
std::int64_t squared_distance(const grid_rect_t& a, const grid_rect_t& b) {
  const grid_point_t p = doubled_center(a);
  const grid_point_t q = doubled_center(b);
  const std::int64_t dx = static_cast<std::int64_t>(p.x) - q.x;
  const std::int64_t dz = static_cast<std::int64_t>(p.z) - q.z;
  return dx * dx + dz * dz;
}

std::int32_t direction_between(const grid_rect_t& from, const grid_rect_t& to) {
  const grid_point_t p = doubled_center(from);
  const grid_point_t q = doubled_center(to);
  return angle_to_dir(grid_vector_angle({q.x - p.x, q.z - p.z}));
}

// The strict comparisons make x1 and z1 exclusive ends, so areas that merely share an edge do not
// overlap: for the x ranges 0 to 2 and 2 to 3, the test 2 < 2 fails.
bool overlaps(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}

// Tests identity and not a type bit: the unit must be the very object its owner holds as the
// player. A unit without an owner is never the player.
bool is_player(const unit::unit_t& unit) {
  return unit.owner != nullptr && static_cast<const unit::unit_t*>(unit.owner->get_player().get()) == &unit;
}

bool is_companion(const unit::unit_t& unit) { return (unit.type & 0x02) != 0; }

// An entry without units passes too, since all_of holds on an empty list, whereas a null unit
// makes it fail.
bool only_companions(const skill_target_t& entry) {
  return std::all_of(entry.units.begin(), entry.units.end(),
                     [](const std::shared_ptr<unit::unit_t>& unit) { return unit && is_companion(*unit); });
}

// A null unit counts for nothing here, so an entry holding only null units is neither companions
// only nor holding others.
bool holds_other_than_companions(const skill_target_t& entry) {
  return std::any_of(entry.units.begin(), entry.units.end(),
                     [](const std::shared_ptr<unit::unit_t>& unit) { return unit && !is_companion(*unit); });
}

void take_area(hit_area_t& out, const grid_rect_t& focus, const offset_list_t& cells, const unit_list_t& units) {
  out.focus = focus;
  out.cells.assign(cells.begin(), cells.end());
  out.units.assign(units.begin(), units.end());
}

// Among the entries holding units over the aim, else those in the aim's direction, the first
// holding the most units.
const skill_target_t* aimed_entry(const skill_targets_t& found, const unit::unit_t& user,
                                  const unit::unit_t& aim) {
  const skill_target_t* best = nullptr;
  const auto consider = [&best](const skill_target_t& entry) {
    if (best == nullptr || entry.units.size() > best->units.size()) best = &entry;
  };
  for (const skill_target_t& entry : found.targets)
    if (!entry.units.empty() && overlaps(entry.rect, aim.area)) consider(entry);
  // This second pass also considers entries without units, so an empty area in the aim's direction
  // is still taken before the nearest one is tried. The result is null only when neither pass
  // finds an entry.
  if (best == nullptr) {
    const std::int32_t aim_direction = direction_between(user.area, aim.area);
    for (const skill_target_t& entry : found.targets)
      if (direction_between(user.area, entry.rect) == aim_direction) consider(entry);
  }
  return best;
}

const skill_target_t* nearest_entry(const skill_targets_t& found, const unit::unit_t& user) {
  const auto weak = [](const skill_target_t& entry) { return entry.units.empty() || only_companions(entry); };
  // Empty and companion-only entries are passed over only for a user that is a companion or has
  // side byte b set, and only when some entry holds another unit. Without that second condition
  // the filter could leave nothing to choose from.
  bool skip_weak = false;
  if (is_companion(user) || side_byte_b(user) != 0) {
    const bool some_weak = std::any_of(found.targets.begin(), found.targets.end(), weak);
    const bool some_strong = std::any_of(found.targets.begin(), found.targets.end(), holds_other_than_companions);
    skip_weak = some_weak && some_strong;
  }
  const skill_target_t* best = nullptr;
  std::int64_t best_distance = 0;
  for (const skill_target_t& entry : found.targets) {
    if (skip_weak && weak(entry)) continue;
    const std::int64_t distance = squared_distance(entry.rect, user.area);
    // The strict comparison keeps the earlier entry when two are equally far away.
    if (best == nullptr || distance < best_distance) {
      best = &entry;
      best_distance = distance;
    }
  }
  return best;
}

// A user on a kind 5 trap is cut off from every area but exactly its own; for any other user the
// target is cut off when its own area stands on such a trap.
bool barrier_isolates(const grid_rect_t& target_area, const grid_rect_t& user_area, bool user_on_barrier,
                      system_t* world) {
  if (user_on_barrier) return target_area != user_area;
  return stands_on_kind5_trap(world, target_area);
}

bool holds_any(const unit::unit_t& unit, const std::vector<std::int32_t>& ids) {
  return std::any_of(ids.begin(), ids.end(), [&](std::int32_t id) { return unit.has_condition(id); });
}

// Mode 1 switches the list on whatever passives the user has, mode 0 leaves it to the passive of
// this kind, and any other mode switches it off.
bool list_active(std::int32_t mode, const unit::unit_t& user, std::int32_t kind) {
  return mode == 1 || (mode == 0 && user.has_passive(kind));
}

std::int32_t base_skill_of(const target_pass_t& pass) { return pass.base != nullptr ? pass.base->id : 0; }

bool immune_by_passive139(const unit::unit_t& unit, std::int32_t skill_id) {
  return unit.each_passive(
      139, [skill_id](const info::passiveinf_t& entry) { return entry.value_id == skill_id; });
}

// Turns a target at most once per record: a facing other than -1 is already settled, so the first
// call that finds a direction wins. The unit and its record are set together to keep both in
// agreement, and a direction of -1 leaves both alone.
void turn_toward_user(act::subject_t& record, target_entry_t& target, const target_pass_t& pass) {
  const unit::unit_t* user = pass.use->user != nullptr ? pass.use->user->unit.get() : nullptr;
  if (user == nullptr || record.facing != -1) return;
  const std::int32_t direction = direction_to_user(*target.unit, *user);
  if (direction == -1) return;
  target.unit->dir = direction;
  record.facing = direction;
}

// Only zero against non-zero matters, so side bytes 1 and 2 count as the same side.
bool on_other_side(const unit::unit_t& a, const unit::unit_t& b) {
  return (side_byte_a(a) != 0) != (side_byte_a(b) != 0);
}

void remember_player_target(const target_pass_t& pass, const target_entry_t& target, bool applied) {
  const unit::unit_t* user = pass.use->user != nullptr ? pass.use->user->unit.get() : nullptr;
  if (!applied || user == nullptr || pass.effective == nullptr || (pass.effective->flags_83 & 0x04) == 0)
    return;
  if (!is_player(*user)) return;
  // Serials are appended without a search for duplicates, so a target resolved twice is listed
  // twice.
  if (user->pc) user->pc->remembered_targets.push_back(target.unit->serial);
}

// The steps may append target records: the target's record is taken anew by index after each.
void follow_ups(target_pass_t& pass, std::size_t index, target_entry_t& target) {
  use_t& use = *pass.use;
  const auto record = [&use, index]() -> act::subject_t& { return use.act->subjects[index]; };
  per_target_hooks_t& hooks = pass.hooks;
  unit::unit_t& unit = *target.unit;
  if (target.condition21_watch != 0) {
    // The watched condition is known to the condition table and has left the unit.
    if (info::find_conditioninf(kWatchedCondition) != nullptr && !unit.has_condition(kWatchedCondition)) {
      if (hooks.log_condition_change) hooks.log_condition_change(target);
      target.condition_log_pending = 1;
    }
  }
  if (hooks.cue_orders) hooks.cue_orders(record(), target);
  // The user is visited as well because its own conditions can have a change pending. Clearing the
  // flag right after the call keeps a later target from wording the same change again, and when
  // the user is its own target the second round finds the flag already cleared.
  for (target_entry_t* entry : {&target, use.user}) {
    if (entry == nullptr || entry->condition_log_pending == 0) continue;
    if (hooks.log_condition_change) hooks.log_condition_change(*entry);
    entry->condition_log_pending = 0;
  }
  const unit::unit_t* user = use.user != nullptr ? use.user->unit.get() : nullptr;
  // Only an NPC with an AI and an owner notes the turn in which it was targeted. Its direction is
  // noted before the turn toward the user made below for a theft or money message, so moving this
  // block down would change what is stored.
  if (pass.user_was_inactive && pass.reactions_allowed && user != nullptr && on_other_side(*user, unit)) {
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    if (logic::ai_t* ai = npc != nullptr ? npc->get_ai() : nullptr; ai != nullptr && unit.owner != nullptr) {
      ai->targeted_turn = unit.owner->turn.turn_count;
      ai->targeted_dir = unit.dir;
    }
  }
  if (target.theft_message != 0 || target.money_message != 0) {
    if (hooks.note_taken) hooks.note_taken(record(), target);
    turn_toward_user(record(), target, pass);
  }
  // A counterpart of 0 means none is set yet, so the first target's serial is stored once and
  // later targets do not replace it.
  if (use.act->user.result_value != 0 && use.act->counterpart == 0 && use.targets.front()->unit)
    use.act->counterpart = use.targets.front()->unit->serial;
  // Classification runs for undamaged targets too; what comes after it is for ordinary damage
  // only.
  const bool special = hooks.classify && hooks.classify(record(), target);
  if (special || target.damage_total <= 0.0) return;
  if ((unit.type & 0x200) != 0 && unit.owner != nullptr) {
    // The unit leaves its owner's map before its removal is queued, and this pointer hands the
    // queue a unit that is still alive. The side checks below can go on using `unit` because the
    // target entry shares its ownership.
    std::shared_ptr<unit::unit_t> held = target.unit;
    unit.owner->units.erase(unit.serial);
    unit::note_unit_map_change();
    if (hooks.queue_removal) hooks.queue_removal(held);
  }
  // Side byte b takes precedence: a companion with that byte set is reported as a damaged enemy.
  if (side_byte_b(unit) != 0) {
    if (hooks.damaged_enemy) hooks.damaged_enemy(record(), target, target.damage_total);
  } else if (is_companion(unit)) {
    if (hooks.damaged_companion) hooks.damaged_companion(record(), target, target.damage_total);
  }
}

}  // namespace

hit_area_t choose_hit_area(const skill_targets_t& found, const unit::unit_t& user, const unit::unit_t* aim) {
  hit_area_t area;
  choose_hit_area_into(area, found, user, aim);
  return area;
}

// Clears the lists first, so a reused area carries nothing over from an earlier choice. When
// nothing was found, the focus remains the user's own area and both lists stay empty.
void choose_hit_area_into(hit_area_t& out, const skill_targets_t& found, const unit::unit_t& user,
                          const unit::unit_t* aim) {
  out.cells.clear();
  out.units.clear();
  out.focus = user.area;
  if (found.targets.empty()) return;
  // A lone entry without units needs no weighing of aim or distance: its cells are taken and the
  // unit list stays empty.
  if (found.targets.size() == 1 && found.targets.front().units.empty()) {
    const skill_target_t& entry = found.targets.front();
    out.focus = entry.rect;
    out.cells.assign(entry.area.begin(), entry.area.end());
    return;
  }
  const skill_target_t* entry = nullptr;
  // An aim with less than 1 raw hp, such as 0.5, is disregarded, and the nearest entry is chosen
  // as if no aim had been given.
  if (aim != nullptr && aim->get_raw_hp() >= 1.0) entry = aimed_entry(found, user, *aim);
  if (entry == nullptr) entry = nearest_entry(found, user);
  if (entry != nullptr) take_area(out, entry->rect, entry->area, entry->units);
}

// Narrows the units to those over the focus that a kind 5 trap cuts off from the user. When no
// unit qualifies the list stays as it was, so this never empties a list that held units.
void keep_isolated_throw_targets(hit_area_t& area, const unit::unit_t& user) {
  const bool user_on_barrier = stands_on_kind5_trap(user.owner, user.area);
  unit_list_t isolated;
  for (const std::shared_ptr<unit::unit_t>& unit : area.units)
    if (unit && overlaps(unit->area, area.focus) &&
        barrier_isolates(unit->area, user.area, user_on_barrier, user.owner))
      isolated.push_back(unit);
  if (!isolated.empty()) area.units = std::move(isolated);
}

void order_targets(unit_list_t& units, const unit::unit_t& user, const info::skillinf_t& effective) {
  // Every use orders its targets: the sort's buffer keeps its room.
  static thread_local unit_list_t buffer;
  // Nearest first, with units at equal distance keeping their incoming order. The comparison reads
  // both areas without a test, so the list must not hold null units.
  buffered_stable_sort_with(units.begin(), units.end(), buffer,
                            [&](const std::shared_ptr<unit::unit_t>& a, const std::shared_ptr<unit::unit_t>& b) {
                              return squared_distance(a->area, user.area) < squared_distance(b->area, user.area);
                            });
  // Reversing also flips ties: units A and B at the same distance come out as B, A.
  if ((effective.flags_83 & 0x10) != 0) std::reverse(units.begin(), units.end());
}

void note_player_use_targets(unit::unit_t& user, bool has_targets) {
  if ((user.type & 0x01) == 0 || !is_player(user)) return;
  if (logic::pc_t* pc = user.get_pc()) pc->last_use_had_targets = has_targets;
}

// The answer is stored in the target entry under the corner x0, z0 of its area, so asking again at
// the same corner repeats it and a move makes it be worked out anew. The user's position is not
// part of that key. An entry on either side without a unit gives false and stores nothing.
bool is_isolated(target_entry_t& target, target_entry_t& user) {
  if (!target.unit || !user.unit) return false;
  const grid_rect_t area = target.unit->area;
  const grid_point_t position{area.x0, area.z0};
  if (target.isolation_known != 0 && target.isolation_point == position) return target.isolated != 0;
  const bool answer = user.stands_on_kind5_trap() ? area != user.unit->area : target.stands_on_kind5_trap();
  target.isolated = answer ? 1 : 0;
  target.isolation_point = position;
  target.isolation_known = 1;
  return answer;
}

// Here value_id is the condition and the integer read at 20 is the skill it belongs to, while the
// passive 139 test compares value_id itself with the skill. Duplicate ids are kept, which does not
// matter to the tests that use the list.
std::vector<std::int32_t> user_condition_list(const unit::unit_t& user, std::int32_t kind,
                                              std::int32_t skill_id) {
  std::vector<std::int32_t> ids;
  user.each_passive(kind, [&](const info::passiveinf_t& entry) {
    if (int_at(&entry, 20) == skill_id) ids.push_back(entry.value_id);
    return false;
  });
  return ids;
}

// The gates run in order and the first to answer wins. A disarmed trap, isolation or an unmet
// condition list gives 1 before the stage is touched. Past them the stage becomes 2 for the whole
// pass, even if other targets were turned away, and run_after_compute later hands it to the
// actions.
std::int32_t decide_hit_level(target_pass_t& pass, act::subject_t& record, target_entry_t& target) {
  use_t& use = *pass.use;
  const unit::unit_t& unit = *target.unit;
  const unit::unit_t* user = use.user != nullptr ? use.user->unit.get() : nullptr;
  if (use.context != nullptr && use.context->is_disarmed_trap()) {
    record.disarmed_trap = true;
    return 1;
  }
  if (use.user != nullptr && is_isolated(target, *use.user)) return 1;
  const std::int32_t skill_id = base_skill_of(pass);
  if (user != nullptr && list_active(pass.filter_a, *user, 116)) {
    const std::vector<std::int32_t> ids = user_condition_list(*user, 116, skill_id);
    // Each listed condition is required: with ids 5 and 7, a unit holding only 5 gets level 1. An
    // empty list lets the target through, as can happen in mode 1 when the user has no matching
    // passive.
    if (!std::all_of(ids.begin(), ids.end(), [&](std::int32_t id) { return unit.has_condition(id); }))
      return 1;
  }
  if (user != nullptr && list_active(pass.filter_b, *user, 130)) {
    const std::vector<std::int32_t> ids = user_condition_list(*user, 130, skill_id);
    // Here one condition is enough: with ids 5 and 7, a unit holding only 5 goes on. The empty
    // list has to be excluded, because any_of is false on it and would turn every target away.
    if (!ids.empty() && !holds_any(unit, ids)) return 1;
  }
  pass.stage = 2;
  if (use.actions.empty() || immune_by_passive139(unit, skill_id)) return 0;
  const std::int32_t level = walk_hit_check(use.actions, target);
  // Raises the outcome from 0 only, so a value set for an earlier target is kept.
  if (use.act->outcome == 0 && level > 1) use.act->outcome = 2;
  return level;
}

void resolve_target(target_pass_t& pass, target_entry_t& target) {
  use_t& use = *pass.use;
  act::action_t& act = *use.act;
  act::subject_t& made = act.subjects.emplace_back();
  // The snapshot comes before any action computes, so the record starts from the unit's state
  // ahead of the effects.
  act::take_snapshot(made, *target.unit);
  // Later appends may move the records: index it.
  const std::size_t index = act.subjects.size() - 1;
  act.subjects[index].hit_level = decide_hit_level(pass, act.subjects[index], target);
  if (pass.hooks.messages) pass.hooks.messages(act.subjects[index], target);

  bool applied = false;
  for (const std::unique_ptr<action_t>& action : use.actions) {
    if (!effect_applies(*action->record, *target.unit)) continue;
    applied = true;
    const bool changed = action->compute(act.subjects[index], target, use.targets);
    // The target turns only for an offensive record that changed something, and only while its
    // record has no facing yet.
    if (changed && act.subjects[index].facing == -1 && action->record->is_offensive())
      turn_toward_user(act.subjects[index], target, pass);
  }
  // Taken only after the loop, since an action may have appended records and moved this one.
  act::subject_t& record = act.subjects[index];
  if (record.hit_level > 2) act.outcome = 3;
  if (use.user != nullptr && use.user->result_mark != 0) pass.result = 2;
  if (pass.hooks.throw_miss) pass.hooks.throw_miss(record, target, applied);
  remember_player_target(pass, target, applied);
  // A trap's use that only adds conditions and added none shows its target as untouched.
  if (use.context != nullptr && use.context->floor_object_record != nullptr && target.condition_added == 0 &&
      first_action_without_condition_flag(use.actions) == nullptr) {
    // This replaces whatever was set above, even outcome 3. It also applies when the use has no
    // actions at all, because the search then finds none either.
    act.outcome = 1;
    record.hit_level = 1;
    record.disarmed_trap = true;
  }
  if (pass.hooks.reactions) pass.hooks.reactions(act.subjects[index], target);
  follow_ups(pass, index, target);
}

void resolve_targets(target_pass_t& pass) {
  // The size is read again on each round, so targets appended while others are being resolved get
  // their turn as well.
  for (std::size_t i = 0; i < pass.use->targets.size(); ++i) resolve_target(pass, *pass.use->targets[i]);
}

// Applies to a user with side byte a set and passive 160: the units in its owner's map that have
// that byte set are passed to linked_use, and those without an entry yet join the target list.
void join_passive160(target_pass_t& pass, std::vector<std::unique_ptr<target_entry_t>>& owned) {
  use_t& use = *pass.use;
  const unit::unit_t* user = use.user != nullptr ? use.user->unit.get() : nullptr;
  if (user == nullptr || user->owner == nullptr || side_byte_a(*user) == 0 || !user->has_passive(160)) return;
  // The units are copied out of the owner's map first, so a hook that adds or removes units cannot
  // disturb the walk over it.
  std::vector<std::shared_ptr<unit::unit_t>> units;
  for (const auto& [serial, unit] : user->owner->units)
    if (unit && side_byte_a(*unit) != 0) units.push_back(unit);
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    target_entry_t* entry = nullptr;
    // The user keeps its existing entry and is not appended to the targets; a non-null entry also
    // skips the search below.
    if (unit.get() == user) entry = use.user;
    for (std::size_t i = 0; entry == nullptr && i < use.targets.size(); ++i)
      if (use.targets[i]->unit == unit) entry = use.targets[i];
    if (entry == nullptr) {
      owned.push_back(std::make_unique<target_entry_t>(unit));
      entry = owned.back().get();
      use.targets.push_back(entry);
    }
    if (pass.hooks.linked_use) pass.hooks.linked_use(*entry);
  }
}

void run_after_compute(target_pass_t& pass) {
  use_t& use = *pass.use;
  for (const std::unique_ptr<action_t>& action : use.actions) {
    auto* after = dynamic_cast<has_global_after_compute_t*>(action.get());
    if (after == nullptr) continue;
    // Runs once per action over the whole target list, not once per target, so it belongs after
    // the targets have been resolved.
    after->after_compute(use.targets, pass.stage);
    if (!pass.hooks.classify) continue;
    // Classified again because the step above may have changed the results. Matching is by serial,
    // so a unit with several records has each of them classified.
    for (target_entry_t* target : use.targets)
      for (act::subject_t& record : use.act->subjects)
        if (target->unit && record.serial == target->unit->serial) pass.hooks.classify(record, *target);
  }
}

void note_worded_conditions(worded_conditions_t& worded, const targets_t& entries) {
  for (const target_entry_t* entry : entries)
    if (entry != nullptr) note_worded_conditions(worded, *entry);
}

// An entry noted before keeps its first list, since try_emplace does not overwrite. The key is the
// entry's address, so entries must stay alive and in place as long as the notes are used.
void note_worded_conditions(worded_conditions_t& worded, const target_entry_t& entry) {
  if (entry.unit) worded.try_emplace(&entry, entry.unit->get_condition_ids());
}

// Passes the last noted conditions and the present ones to the change log, then notes the present
// ones. With 3 noted and 3 and 8 now held, the log gets both lists, and the next call starts from
// 3 and 8. An entry not noted before is compared with itself and shows no change.
void word_condition_change(act::action_t& order, target_entry_t& entry, worded_conditions_t& worded) {
  if (!entry.unit) return;
  std::vector<std::int32_t> now = entry.unit->get_condition_ids();
  const auto [noted, fresh] = worded.try_emplace(&entry, now);
  // Copied before the note is overwritten below; a reference would show the new list on both
  // sides.
  const std::vector<std::int32_t> before = fresh ? now : noted->second;
  noted->second = now;
  if (rule_hooks().compose_change_log) rule_hooks().compose_change_log(order, *entry.unit, before, now, 0);
}

void run_cue_sequences(act::action_t& order, target_entry_t& target) {
  split_target(order, target);
  multiply_target(order, target);
  change_target(order, target);
}

void note_taken_unit(act::subject_t& record, const target_entry_t& target) {
  if (target.unit && target.unit->info != nullptr)
    record.indirect_value = unit::info_int(target.unit->info, 0);
}

// The closures keep references to `order` and `worded`, so both must outlive the hooks. Hooks
// other than these three are left as they were.
void wire_presentation_hooks(per_target_hooks_t& hooks, act::action_t& order, worded_conditions_t& worded) {
  hooks.log_condition_change = [&order, &worded](target_entry_t& entry) {
    word_condition_change(order, entry, worded);
  };
  hooks.cue_orders = [&order](act::subject_t&, target_entry_t& target) { run_cue_sequences(order, target); };
  hooks.note_taken = [](act::subject_t& record, target_entry_t& target) { note_taken_unit(record, target); };
}

void finish_user_result(target_pass_t& pass) {
  use_t& use = *pass.use;
  // follow_ups words the user's pending change only while a target is being handled, so one raised
  // later, or in a use without targets, is worded here.
  if (use.user != nullptr && use.user->condition_log_pending != 0) {
    if (pass.hooks.log_condition_change) pass.hooks.log_condition_change(*use.user);
    use.user->condition_log_pending = 0;
  }
  std::int32_t named = 0;
  if (!pass.hooks.user_result || !pass.hooks.user_result(named)) return;
  for (target_entry_t* target : use.targets) {
    if (!target->unit || target->unit->serial != named) continue;
    // The order is made only if the named unit also has a record in this use. The search ends at
    // the first entry with that serial, whether or not a record exists.
    const bool recorded =
        std::any_of(use.act->subjects.begin(), use.act->subjects.end(),
                    [named](const act::subject_t& record) { return record.serial == named; });
    if (recorded && pass.hooks.named_unit_order) pass.hooks.named_unit_order(*target);
    return;
  }
}

}  // namespace velkor::battle::logic
