#pragma once
// The condition actions: kind 4 (a condition with the record's parameters), kind 28 (the
// conditions a user's attacks carry), kind 47 (one of three conditions at random), and the
// follow-ups the execution adds for bad conditions (60) and hugs (64).
#include <cstdint>
#include <vector>

#include "battle/logic/conditions/conditions.h"

namespace velkor::battle::logic {

class condition_t : public base_add_condition_t, public has_is_hit_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  ~condition_t() override;

  bool apply(act::subject_t& subject, target_entry_t& target) override;
  std::int32_t chance_roll(target_entry_t& target, const info::conditioninf_t& condition) override;
  bool is_hit(target_entry_t& target) override;

 private:
  const info::conditioninf_t* condition() const;
};

class inflict_t : public base_add_condition_t, public has_global_before_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  ~inflict_t() override;

  bool apply(act::subject_t& subject, target_entry_t& target) override;
  std::int32_t chance_roll(target_entry_t& target, const info::conditioninf_t& condition) override;
  bool before_compute(const targets_t& targets) override;
  bool wants_state() const override { return false; }

 private:
  // The passive entry being tried: its three per-side chances.
  const info::passiveinf_t* entry_ = nullptr;
};

class greed_t : public base_add_condition_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class bad_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(const targets_t& targets, std::int32_t progress) override;
};

class hug_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(const targets_t& targets, std::int32_t progress) override;
};

// The chance rule shared by kinds 4 and 28: 1 lands whatever, 0 lands unless resisted, -1 fails.
std::int32_t roll_condition_chance(double chance, const action_t& action, target_entry_t& target,
                                   const info::conditioninf_t& condition);

}  // namespace velkor::battle::logic
