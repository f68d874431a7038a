#pragma once
// Knockback (kind 21): targets a skill hit are pushed away from the user; a pushed unit that
// runs into another passes the push on, and whoever strikes a wall or an immovable unit takes
// collision damage. The same push, undone afterwards, tells a companion whether the effect
// would get a unit out of the player's reach.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/movement/move_actions.h"

namespace velkor::battle::logic {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// What one push did: the units that moved or were blocked, where each stood before it first
// moved, and what stopped each (null for a wall).
struct push_result_t {
  std::int32_t dir = -1;
  bool moved = false;
  unit_list_t touched;
  std::vector<std::pair<std::shared_ptr<unit::unit_t>, grid_point_t>> old_positions;
  std::map<unit::unit_t*, std::shared_ptr<unit::unit_t>> collisions;
};

// Pushes the target by the record's distance (offset 36, at least 1) along the direction from
// the user's centre to the target's (offset 32 zero) or the user's facing. The dead units count
// as living while it runs. Every unit it moves is remembered in `moves`, which puts them back
// unless the caller forgets them.
push_result_t simulate_push(unit::unit_t& target, const info::skillinf_t& record, const unit::unit_t& user,
                            const unit_list_t& dead, position_keeper_t& moves);

// 0 (wanted) unless a companion's push would take some unit out of the player's standard attack,
// then 1 (listed). Every position is put back.
std::int32_t evaluate_knockback(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record);

class knockback_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const targets_t& targets, std::int32_t progress) override;
  bool push_target(act::subject_t& subject, unit::unit_t& target, unit_list_t& dead);
  // Damages a unit that struck an obstacle and records it for the presentation.
  void collision_damage(unit::unit_t& struck, bool striking, bool last, unit_list_t& dead,
                        const grid_rect_t& from);
};

}  // namespace velkor::battle::logic
