#pragma once
// Actions that change nothing: a hit that counts every target as hit (kind 30), the mutant
// and usage-rate records that only carry data (24, 65) and the action that always succeeds
// without effect (91).
#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

class hit_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class mutant_t : public action_t {
 public:
  using action_t::action_t;
};

// The record carries the AI's usage test; the use itself does nothing with it.
class usage_rate_t : public action_t {
 public:
  using action_t::action_t;
};

class nothing_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

}  // namespace velkor::battle::logic
