#pragma once
// The player's devil points: their gain, which opens devil skills as the gauge fills, their
// drain while devil-bound units are on the floor, and the presentation of a gain.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/orders.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class player_unit_t;
class unit_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

struct dp_change_t {
  std::vector<std::int32_t> skills;  // the devil skills that became usable, in table order
  std::int32_t dp = 0;
  bool changed = false;
};

struct dp_drain_t {
  std::vector<std::shared_ptr<unit::unit_t>> units;  // devil-bound units that must leave the form
  std::int32_t dp = 0;
  bool changed = false;
};

dp_change_t compute_dp_gain(unit::player_unit_t& player, std::int32_t amount);
// Once per turn.
dp_drain_t compute_dp_drain(system_t& system);

void emit_dp_gain_to_log(system_t& system, act::log_t& log, std::int32_t amount);
void emit_dp_gain_to_orders(unit::unit_t& unit, act::orders_t& orders, std::int32_t amount,
                            const unit::unit_t* second);
void make_change_dp_order(const unit::unit_t& unit, act::orders_t& orders, std::int32_t dp,
                          const unit::unit_t* second);

}  // namespace velkor::battle::logic
