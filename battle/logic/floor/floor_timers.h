#pragma once
// The floor-wide states that last for a number of the player's turns, served at the player's
// turn end: the time stop and the loss state count down and end with a line and an order, the
// periodic traps are placed when due; and the darkness, which ends as soon as no unit on the
// floor keeps it.
//
// Orders made with a partner are addressed to the partner; without one, to no unit.
#include <cstdint>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/act/orders.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

void count_down_world(unit::unit_t& player, act::orders_t& orders, const unit::unit_t* partner);
void count_down_loss(unit::unit_t& player, act::orders_t& orders, const unit::unit_t* partner);
void place_periodic_traps(unit::unit_t& player, act::orders_t& orders, const unit::unit_t* partner);

// What the passive-14 entries place at one activation and the shortest interval among them.
struct periodic_traps_t {
  std::int32_t to_place = 0;
  std::int32_t interval = 1;
};
// Each entry places its count while the floor has room under the entry's cap, or fills the
// room that is left.
periodic_traps_t plan_periodic_traps(const unit::unit_t& player, std::int32_t traps_on_floor);

// The darkness ends when no unit of either side holds passive 131: as an order addressed to
// the target (none when null), with the flag in its second flag byte; or as a suborder.
void end_darkness(system_t& system, act::orders_t& orders, const unit::unit_t* target,
                  std::uint8_t base_flag);
void end_darkness_so(system_t& system, act::action_t& order);
void end_darkness_so(system_t& system, act::log_t& order);

}  // namespace velkor::battle::logic
