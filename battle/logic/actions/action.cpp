/*
 * Carries one skill or item use through its phases and records what happened to each target. The
 * use arrives with its actions and targets filled in. The before-compute phase runs first and may
 * extend the targets; then each target gets a subject, a hit level and the compute calls of the
 * actions that apply to it, and the after-compute phase closes the use. The phases share the act's
 * outcome, which later steps raise or overwrite, so their order matters.
 */
#include "battle/logic/actions/action.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "battle_records/flag_mask.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/actions/effect_list.h"

namespace velkor::battle::logic {

bool effect_applies(const info::skillinf_t& record, const unit::unit_t& unit) {
  const std::uint8_t flags[2] = {side_byte_a(unit), side_byte_b(unit)};
  return flag_mask_accepts(record.target_mask, flags);
}

std::int32_t& action_serial_counter() {
  static std::int32_t counter = 0;
  return counter;
}

const info::skillinf_t& built_in_record(std::int32_t kind) { return builtin_effect_record(kind); }

namespace {

std::int32_t take_action_serial() {
  std::int32_t& counter = action_serial_counter();
  // Skips 0 on the way up from negative values: -2 gives -1, then 1.
  counter = counter == -1 ? 1 : counter + 1;
  return counter;
}

}  // namespace

// A use without a user leaves world null. The initialisers follow the field order in the class,
// where world comes first and reflection_cache last; the pool lookup needs world to be set
// already.
action_t::action_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
                   const info::skillinf_t* record, const info::skillinf_t* lead)
    : world(user != nullptr && user->unit ? user->unit->owner : nullptr),
      act(act),
      user(user),
      context(context),
      record(record),
      lead(lead),
      touched(touched),
      serial(take_action_serial()),
      reflection_cache(turn_pool(world)) {}

action_t::~action_t() = default;

bool action_t::apply(act::subject_t&, target_entry_t&) { return false; }

bool action_t::compute(act::subject_t& subject, target_entry_t& target, const targets_t&) {
  return apply(subject, target);
}

bool has_is_hit_t::cached_hit(const unit::unit_t* unit, const std::function<std::int32_t()>& verdict) {
  auto found = verdicts.find(unit);
  if (found == verdicts.end()) found = verdicts.emplace(unit, verdict()).first;
  return found->second == 0;
}

std::int32_t direction_to_user(const unit::unit_t& target, const unit::unit_t& user) {
  const grid_rect_t& from = target.area;
  const grid_rect_t& to = user.area;
  if (from == to) return rotate_dir(user.dir, 4);
  // Twice the centres: the same direction in integers.
  const grid_point_t vector{(to.x0 + to.x1) - (from.x0 + from.x1), (to.z0 + to.z1) - (from.z0 + from.z1)};
  // For a target on x 2 to 2 and a user on x 5 to 6 the x part is 11 - 4 = 7, twice the 3.5 cells
  // between the centres. Only the angle is used, so the doubling does not change the result.
  return angle_to_dir(grid_vector_angle(vector));
}

namespace {

bool meets_requirements(const unit::unit_t& unit, const use_t& use) {
  for (std::int32_t id : use.required_all)
    if (!unit.has_condition(id)) return false;
  if (use.required_any.empty()) return true;
  return std::any_of(use.required_any.begin(), use.required_any.end(),
                     [&](std::int32_t id) { return unit.has_condition(id); });
}

bool immune_to_skill(const unit::unit_t& unit, std::int32_t skill_id) {
  return unit.each_passive(139, [skill_id](const info::passiveinf_t& record) { return record.value_id == skill_id; });
}

}  // namespace

// Returns 0 when no record applies. An unchecked record followed by a checked one that misses goes
// 2, then 0, and another unchecked record after that does not lift it again.
std::int32_t walk_hit_check(const std::vector<std::unique_ptr<action_t>>& actions, target_entry_t& target) {
  std::int32_t level = 0;
  bool first = true;
  bool checking = false;
  for (const std::unique_ptr<action_t>& action : actions) {
    if (!effect_applies(*action->record, *target.unit)) continue;
    if (first) {
      level = 2;
      first = false;
    }
    if (!needs_hit_check(*action->record)) continue;
    if (!checking) {
      level = 0;
      checking = true;
    }
    auto* test = dynamic_cast<has_is_hit_t*>(action.get());
    if (test == nullptr || test->is_hit(target)) return 2;
  }
  return level;
}

void run_before_compute(use_t& use) {
  act::action_t& act = *use.act;
  act.outcome = 0;
  for (const std::unique_ptr<action_t>& action : use.actions) {
    auto* before = dynamic_cast<has_global_before_compute_t*>(action.get());
    if (before == nullptr) continue;
    if (before->wants_state()) {
      if (act.outcome == 0) act.outcome = 1;
      if (before->before_compute(use.targets)) act.outcome = 2;
    } else {
      before->before_compute(use.targets);
    }
  }
}

std::int32_t run_phases(use_t& use) {
  act::action_t& act = *use.act;
  run_before_compute(use);

  const bool trap_use = use.context != nullptr && use.context->floor_object_record != nullptr;
  const bool disarmed = use.context != nullptr && use.context->is_disarmed_trap();
  const bool user_on_trap = use.user != nullptr && use.user->stands_on_kind5_trap();
  const bool all_condition_only =
      std::all_of(use.actions.begin(), use.actions.end(),
                  [](const std::unique_ptr<action_t>& action) { return is_condition_only(*action->record); });
  const std::int32_t skill_id = use.context != nullptr && use.context->skill != nullptr ? use.context->skill->id : 0;
  std::int32_t progress = 1;

  for (target_entry_t* target : use.targets) {
    act::subject_t& subject = act.subjects.emplace_back();
    act::take_snapshot(subject, *target->unit);
    if (user_on_trap) {
      // While the user stands on such a trap, targets whose area differs from the user's are
      // blocked, whatever they stand on themselves.
      target->kind5_trap = target->unit->area == use.user->unit->area ? 0 : 1;
    } else {
      target->kind5_trap = target->stands_on_kind5_trap() ? 1 : 0;
    }
    if (disarmed) {
      subject.hit_level = 1;
      subject.disarmed_trap = true;
    } else if (target->kind5_trap != 0 || !meets_requirements(*target->unit, use)) {
      subject.hit_level = 1;
    } else {
      progress = 2;
      if (use.actions.empty() || immune_to_skill(*target->unit, skill_id)) {
        subject.hit_level = 0;
      } else {
        subject.hit_level = walk_hit_check(use.actions, *target);
        if (act.outcome == 0 && subject.hit_level >= 2) act.outcome = 2;
      }
    }

    for (const std::unique_ptr<action_t>& action : use.actions) {
      if (!effect_applies(*action->record, *target->unit)) continue;
      // Compute stands first in the condition so that it runs for each applicable action, whatever
      // the hit level. The first offensive action that returns true turns the target toward the
      // user; once facing is no longer -1, later ones leave it.
      if (action->compute(subject, *target, use.targets) && action->record->is_offensive() && subject.facing == -1 &&
          use.user != nullptr && use.user->unit) {
        subject.facing = direction_to_user(*target->unit, *use.user->unit);
        target->unit->dir = subject.facing;
      }
    }
    // The checks above assign at most 2, so a level of 3 or more was set during compute.
    if (subject.hit_level >= 3) act.outcome = 3;
    // A trap use made only of condition effects that added none to this target counts as disarmed.
    // all_of is true for an empty list, so a trap use without actions lands here too, and outcome
    // becomes 1 even after an earlier target raised it.
    if (trap_use && target->condition_added == 0 && all_condition_only) {
      subject.hit_level = 1;
      subject.disarmed_trap = true;
      act.outcome = 1;
    }
  }

  for (const std::unique_ptr<action_t>& action : use.actions)
    if (auto* after = dynamic_cast<has_global_after_compute_t*>(action.get())) after->after_compute(use.targets, progress);
  return progress;
}

}  // namespace velkor::battle::logic
