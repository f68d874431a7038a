#pragma once
// One step of a battle unit: passives 26, 43 and 166 may change or swallow the direction, the
// area moves at once and one move order is appended for the presentation.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::act {

// One unit's step as the presentation plays it.
class move_t : public order_t {
 public:
  std::string kind() const override { return "move"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial = 0;
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t dir = 0;
  // In seconds; NaN for the presentation's default pace.
  double step_time = 0.0;
  std::uint8_t lead_unit = 0;
  std::uint8_t role_bit1 = 0;
  // The lead unit should stop after this step (something stands next to it).
  std::uint8_t stop = 0;
  // 0 a normal step, 1 an extra NPC move, 2 a dash step of the lead unit.
  std::int32_t pace = 0;
  std::int32_t follow_serial = 0;
};

}  // namespace velkor::battle::act

namespace velkor::battle::logic {

// `mode`: the NPC mode of the turn (0 for the player). `avoid_stoppers` 1: the unit keeps off
// stopper cells; any non-zero value turns the passive-166 avoidance off. `dir` 8 or more: a step
// in place. `forced` skips passive 26. The caller has tested `dir`; always true, also for a step
// that passive 26 swallowed.
bool move_unit_step(act::orders_t& orders, unit::unit_t& unit, std::int32_t mode,
                    std::int32_t avoid_stoppers, std::int32_t dir, bool forced);

}  // namespace velkor::battle::logic
