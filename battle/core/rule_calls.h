#pragma once
// The core's calls into the rules: what the core needs worded, composed or decided by code that
// lies above it. The rules install them when the battle system is made; until then each caller
// does without (nothing is composed, nothing is noticed).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velkor::battle {

class system_t;
namespace unit {
class unit_t;
class npc_unit_t;
}  // namespace unit
namespace act {
class order_t;
}

struct rule_calls_t {
  // The condition step of a unit's set-up: the change from the ids before to the ids after
  // (sorted; expected-change markers allowed) is composed now, which changes the unit; the
  // result plays the composed orders when the view reaches it (empty when nothing is to play).
  std::function<std::function<void()>(system_t&, unit::unit_t&, const std::vector<std::int32_t>& before,
                                      const std::vector<std::int32_t>& after)>
      condition_step;
  // The orders of an NPC's awareness result (1 hide, 2 show again), appended to the orders;
  // trigger is the unit that set the update off, or null.
  std::function<void(unit::npc_unit_t&, std::vector<std::shared_ptr<act::order_t>>& orders,
                     std::int32_t result, unit::unit_t* trigger)>
      update_awareness;
};

void install_rule_calls(rule_calls_t calls);
const rule_calls_t& rule_calls();

}  // namespace velkor::battle
