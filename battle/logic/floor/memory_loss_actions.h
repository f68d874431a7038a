#pragma once
// Effects that make someone forget: the player the floor map and the traps found on it (27), the
// player the identity of bag items (29), a computer unit the way it has walked (25).
#include <cstdint>

#include "battle/logic/actions/action.h"

namespace velkor::data {
struct item_t;
}

namespace velkor::battle::logic {

class forget_map_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class forget_item_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class rev_log_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

// An item the player can forget: of a known record whose race does not identify it by default,
// not worn, not empty.
bool is_forgettable(const data::item_t& item);
// How many of `count` identified items stay known when `k` are to be forgotten (negative: half,
// rounded up); never below 0 nor above `count`.
std::int32_t items_kept(std::int32_t count, std::int32_t k);

}  // namespace velkor::battle::logic
