#pragma once
// Effect kinds that make the player lose hold of items: bag items scattered around the player,
// some fragile ones breaking (32); worn equipment stripped and thrown onto the floor (68); worn
// equipment taken off (70).
#include <cstdint>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

class drop_items_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class drop_equip_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

// The hit test is the removal chance; the first answer for a unit holds for the use.
class unequip_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

}  // namespace velkor::battle::logic
