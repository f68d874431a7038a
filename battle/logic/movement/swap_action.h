#pragma once
// Position swap (kind 49): the user of a skill and a hit target next to it change places.
#include <cstdint>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

// Where both units would stand after the exchange, and whether both may stand there.
struct swap_plan_t {
  std::int32_t target_x = 0;
  std::int32_t target_z = 0;
  std::int32_t user_x = 0;
  std::int32_t user_z = 0;
  bool ok = false;
};

// Two different neighbouring units, the target not special, neither held, a one-cell user.
bool can_swap(const unit::unit_t& user, const unit::unit_t& target);
// The placement with both units lifted off the grid while it is tested; both are put back.
swap_plan_t plan_swap(unit::unit_t& user, unit::unit_t& target);
// 0 (wanted) when the swap is possible, else 2 (indifferent).
std::int32_t evaluate_swap(unit::unit_t& user, unit::unit_t& target);

class swap_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

}  // namespace velkor::battle::logic
