#pragma once
// Effects that act later (kinds 87 to 89): a timed reservation in the game data that ends by
// itself after its turns or is cancelled by a later effect of the same kind with a negative
// duration. Kind 1 is a plain mark, kind 2 names floor objects the skill placed (removed when
// it ends), kind 3 keeps its owner off the floor until it ends.
#include <cstdint>
#include <memory>

#include "battle/act/orders.h"
#include "battle/logic/actions/action.h"

namespace velkor::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace velkor::battle

namespace velkor::battle::logic {

template <int Kind>
class reserve_t final : public action_t, public has_global_before_compute_t {
  static_assert(Kind >= 1 && Kind <= 3);

 public:
  using action_t::action_t;
  // Creates the reservation, or with a negative duration cancels every one of this kind and
  // id; always true.
  bool before_compute(const targets_t& targets) override;
};

extern template class reserve_t<1>;
extern template class reserve_t<2>;
extern template class reserve_t<3>;

// One turn step for every stored reservation: the counter drops by 1 when the owner is on the
// floor and passes its passive 27/28 test, else by 2; a reservation at 0 or below ends, and the
// orders that show its end go to `orders`. `current_actor` is the turn's acting unit, if any.
void count_down_reservations(system_t& system, act::orders_t& orders,
                             const std::shared_ptr<unit::unit_t>& current_actor);

}  // namespace velkor::battle::logic
