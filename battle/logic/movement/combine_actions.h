#pragma once
// Actions that move or replace units as a whole: a hostile unit gathers a partner of a given
// kind next to it or merges with it into a unit of a third kind (kind 22), and the player's
// companions are put on the cells of a formation or back on their saved places (kind 55).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/summons/companion_formation.h"

namespace velkor::battle::logic {

// The partners a candidate would combine with: the first living enemy-side unit of the partner
// kind in unit-map order; `found` only when that unit is a computer-controlled one.
struct combine_partners_t {
  std::vector<std::shared_ptr<unit::unit_t>> units;
  bool found = false;
};
combine_partners_t find_combine_partner(const unit::unit_t& candidate, const info::skillinf_t& record);

// The record's chance ramp at the count x, unclamped.
double combine_ramp(const info::skillinf_t& record, double x);

// The chance test of a combination of the candidate by the user. A forced value other than 0
// decides a gathering alone (1 passes); the gathering's counter rises once per turn.
bool combine_chance(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                    std::int32_t forced);

// A merged unit's hit points: the members' hit points, each rounded down, summed; at least 1.0.
double merged_hit_points(std::span<const double> members);

class combine_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class repos_valet_t : public action_t, public has_global_before_compute_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  void after_compute(const targets_t& targets, std::int32_t progress) override;

  companion_placements_t placements;
};

}  // namespace velkor::battle::logic
