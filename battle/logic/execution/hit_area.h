#pragma once
// Where a use lands and how each target goes through it: the hit area chosen from the target
// resolution, the target order, isolation by barrier traps, the hit level, the compute calls
// with the turn toward the user, the per-target follow-ups, the units passive 160 joins, the
// result renewal after each after-compute action and the user's own result.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/targets/skill_targets.h"

namespace velkor::battle::logic {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

struct hit_area_t {
  grid_rect_t focus{0, 0, 0, 0};
  offset_list_t cells;
  unit_list_t units;
};

// The focus and its units from the resolution's entries; `aim` (may be null or dead) guides
// the choice.
hit_area_t choose_hit_area(const skill_targets_t& found, const unit::unit_t& user, const unit::unit_t* aim);
// The same into `out`, whose lists keep their room.
void choose_hit_area_into(hit_area_t& out, const skill_targets_t& found, const unit::unit_t& user,
                          const unit::unit_t* aim);
// A throw keeps only the isolated units on its focus, when there are any.
void keep_isolated_throw_targets(hit_area_t& area, const unit::unit_t& user);
// Nearest to the user first (stable); byte 83 bit 4 of the effective record reverses it.
void order_targets(unit_list_t& units, const unit::unit_t& user, const info::skillinf_t& effective);
// The player remembers whether its last use had targets.
void note_player_use_targets(unit::unit_t& user, bool has_targets);

// Whether the target is cut off from the user by a barrier trap; cached in the target with
// the cell it was computed for.
bool is_isolated(target_entry_t& target, target_entry_t& user);

// The steps of other stages the per-target resolution calls, in its order; an empty one does
// nothing (classify then gives no special result).
struct per_target_hooks_t {
  // The target messages (the snapshot's two message flags).
  std::function<void(act::subject_t&, target_entry_t&)> messages;
  // The throw-miss message; `applied` tells whether an action applied to the target.
  std::function<void(act::subject_t&, target_entry_t&, bool applied)> throw_miss;
  // A theft or money taking reached the target: the record notes the unit's indirect value.
  std::function<void(act::subject_t&, target_entry_t&)> note_taken;
  // The reactions the target raises.
  std::function<void(act::subject_t&, target_entry_t&)> reactions;
  // Words a unit's condition change through the battle-log composer.
  std::function<void(target_entry_t&)> log_condition_change;
  // The snapshot's pending cue orders.
  std::function<void(act::subject_t&, target_entry_t&)> cue_orders;
  // The result classification of a target record; true for a special result.
  std::function<bool(act::subject_t&, target_entry_t&)> classify;
  // A breakable target damaged by the use, taken out of the unit map.
  std::function<void(const std::shared_ptr<unit::unit_t>&)> queue_removal;
  // The damaged-enemy and damaged-companion steps: (record, target, damage).
  std::function<void(act::subject_t&, target_entry_t&, double)> damaged_enemy;
  std::function<void(act::subject_t&, target_entry_t&, double)> damaged_companion;
  // The linked-use step of passive 160.
  std::function<void(target_entry_t&)> linked_use;
  // The user's own result against the user: true when it is a hit naming a unit (out).
  std::function<bool(std::int32_t& named_serial)> user_result;
  // Appends the order of the unit the user's own result names.
  std::function<void(target_entry_t&)> named_unit_order;
};

// The condition ids of each snapshot's unit as the use last worded them; a use makes one for
// its snapshots, whose nodes may come from the turn's pool.
using worded_conditions_t = std::pmr::map<const target_entry_t*, std::vector<std::int32_t>>;
// Notes the unit's present ids for every entry not noted yet.
void note_worded_conditions(worded_conditions_t& worded, const targets_t& entries);
void note_worded_conditions(worded_conditions_t& worded, const target_entry_t& entry);
// Words the unit's change since the ids last noted for it through the battle-log composer onto
// the act order, then notes the present ids.
void word_condition_change(act::action_t& order, target_entry_t& entry, worded_conditions_t& worded);
// The split, multiply and change sequences the snapshot's cue references ask for.
void run_cue_sequences(act::action_t& order, target_entry_t& target);
// A theft or money taking reached the target: its record notes the unit's id.
void note_taken_unit(act::subject_t& record, const target_entry_t& target);
// Sets the condition-change log, the cue orders and the taken-unit note to the bodies above.
void wire_presentation_hooks(per_target_hooks_t& hooks, act::action_t& order, worded_conditions_t& worded);

// One use as the per-target steps see it.
struct target_pass_t {
  use_t* use = nullptr;
  const info::skillinf_t* base = nullptr;
  const info::skillinf_t* effective = nullptr;
  // The passive-116 and passive-130 list modes: 1 always, 0 when the user holds the passive.
  std::int32_t filter_a = 0;
  std::int32_t filter_b = 0;
  bool user_was_inactive = false;
  bool reactions_allowed = false;
  // 2 once a target reached the hit check, else 1.
  std::int32_t stage = 1;
  // 2 once the user snapshot carried the result mark after a target's compute.
  std::int32_t result = 1;
  per_target_hooks_t hooks;
};

// The condition lists the user's passives give the skill (kinds 116 and 130).
std::vector<std::int32_t> user_condition_list(const unit::unit_t& user, std::int32_t kind,
                                              std::int32_t skill_id);

// The hit level of one target; raises the pass's stage when the target reaches the hit check.
std::int32_t decide_hit_level(target_pass_t& pass, act::subject_t& record, target_entry_t& target);
// All steps for one target: its record, hit level, messages, compute, outcome, trap rule,
// reactions and follow-ups.
void resolve_target(target_pass_t& pass, target_entry_t& target);
// Every target snapshot in vector order.
void resolve_targets(target_pass_t& pass);

// Passive 160: every other unit of a side joins; new units get snapshots (owned by `owned`,
// appended to the use's targets). Joined units skip the hit check and compute.
void join_passive160(target_pass_t& pass, std::vector<std::unique_ptr<target_entry_t>>& owned);

// The after-compute phase with the renewal of every target that has a record after each action.
void run_after_compute(target_pass_t& pass);

// Logs the user's pending condition change, then appends the order of the unit the user's own
// result names when it is a hit on one of the targets.
void finish_user_result(target_pass_t& pass);

}  // namespace velkor::battle::logic
