#pragma once
// Small effect kinds that share the attack's vocabulary: restoring a resource (kind 3), the
// player's TP after a use that dealt damage (58), lowering a resource (26), taking over the
// target's removable conditions (23); and the suitability tests the computer-controlled units
// judge kinds 3, 7 and 23 by (0 suitable, 2 unsuitable).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/actions/action.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle::logic {

class repair_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class add_tp_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const targets_t& targets, std::int32_t progress) override;

  // The player's entry made when the use did not target the player; the use's list holds it.
  std::vector<std::unique_ptr<target_entry_t>> made_entries;
  targets_t* use_targets = nullptr;
};

class down_mtg_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class oust_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  bool is_hit(target_entry_t& target) override;
};

// The heal-reversal factor of passive 45 on the healed unit: the sum of count x value over
// its entries when one of them rejects the record, else 0.
double heal_reversal(const unit::unit_t& healer, const unit::unit_t& healed, const info::skillinf_t& record);

// The NPC's search generator (its controller's `search_rng`).
Xorshift::xorshift_t<64>& npc_search_rng(unit::unit_t& unit);

std::int32_t repair_suitability(unit::unit_t& user, const unit::unit_t& target,
                                const info::skillinf_t& record);
std::int32_t warp_suitability(const unit::unit_t& user, const unit::unit_t& target,
                              const info::skillinf_t& record);
std::int32_t oust_suitability(const unit::unit_t& user, const unit::unit_t& target,
                              const info::skillinf_t& record);

}  // namespace velkor::battle::logic
