#pragma once
// Companions brought onto the floor by a skill, before its targets are handled: a summon sends
// the present companions away for one race (kind 12), a substitution puts another companion in
// the place of the present one (kind 75), a recall brings back companions of the party that
// are off the floor (kind 71). The newcomers become the use's only targets.
#include <cstdint>
#include <memory>

#include "battle/logic/actions/action.h"
#include "battle/logic/summons/companion_joins.h"

namespace velkor::battle::logic {

class companion_summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;

  // The use's target snapshots, emptied before the companions come; null leaves them alone.
  targets_t* use_targets = nullptr;

 protected:
  void clear_targets();
  // A join of this use: the newcomer's snapshot is kept here and becomes a target of the use.
  std::shared_ptr<unit::unit_t> join(std::int32_t race, std::int32_t record_id, const join_place_t& place,
                                     std::int32_t type, std::int32_t id, target_entry_t** snapshot = nullptr);
  // The floor forbids summoning: text 236 with the race's name, shown as refused.
  void refuse(std::int32_t race);

  owned_targets_t newcomers_;
};

class summon_t : public companion_summon_t {
 public:
  using companion_summon_t::companion_summon_t;
  bool before_compute(const targets_t& targets) override;
};

class s_summon_t : public companion_summon_t {
 public:
  using companion_summon_t::companion_summon_t;
  bool before_compute(const targets_t& targets) override;
};

class r_summon_t : public companion_summon_t {
 public:
  using companion_summon_t::companion_summon_t;
  bool before_compute(const targets_t& targets) override;
};

// The battle's companion units that hold no passive 131, whatever their HP.
std::vector<std::shared_ptr<unit::unit_t>> present_companions(system_t& system);

}  // namespace velkor::battle::logic
