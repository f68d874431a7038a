#pragma once
// Effect kinds that change items of the player's bag before the targets are handled: a sweets
// item turning into another kind (78), refining worn equipment (14), adding an ability to worn
// weapons (15) and burning scrolls of the player and of hit enemies (18).
#include <cstdint>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

class sweets_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class refine_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class append_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class cremation_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

}  // namespace velkor::battle::logic
