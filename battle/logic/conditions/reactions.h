#pragma once
// Actions that move conditions without a roll: the cure (kind 5), the copy (kind 61) and the
// balloon (kind 6); the passive reaction several actions trigger; and the suitability tests the
// computer-controlled units judge a skill by (0 suitable, 1 discouraged, 2 unsuitable).
#include <cstdint>

#include "battle/logic/conditions/conditions.h"

namespace velkor::battle::logic {

// The unit's passive reaction: its passive-32 ids and passive-95 skills handed to the reaction
// order builder.
void passive_reaction(target_entry_t& target);

// The unit holds the condition, or (wildcard) any curable one.
bool has_condition_or_curable(const unit::unit_t& unit, std::int32_t condition_id);

class refresh_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  void after_compute(const targets_t& targets, std::int32_t progress) override;
  // Removes the condition (every curable one for the wildcard) from the target's unit.
  bool cure(target_entry_t& target, bool react);

  // The floor-wide cure appends the entries it makes to the use's targets; they live here.
  std::vector<std::unique_ptr<target_entry_t>> made_entries;
  targets_t* use_targets = nullptr;
};

class copy_conditions_t : public base_add_condition_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class balloon_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

std::int32_t condition_suitability(const unit::unit_t& user, const unit::unit_t& target,
                                   const info::skillinf_t& record);
std::int32_t cure_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record);
std::int32_t copy_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record);
std::int32_t attack_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record);

}  // namespace velkor::battle::logic
