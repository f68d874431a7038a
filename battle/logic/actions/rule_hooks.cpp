/*
 * Holds the one table of rule hooks that all callers share, with the change composers and the
 * release function already installed. Hooks not set here start empty, and calling an empty
 * std::function throws.
 */
#include "battle/logic/actions/rule_hooks.h"

#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/summons/companion_joins.h"

namespace velkor::battle::logic {

namespace {

rule_hooks_t with_composers() {
  rule_hooks_t hooks;
  hooks.compose_change_log = [](act::action_t& action, unit::unit_t& unit,
                                const std::vector<std::int32_t>& before,
                                const std::vector<std::int32_t>& after, std::int32_t default_timing) {
    compose_change_suborders(action, unit, before, after, {}, 0, default_timing);
  };
  hooks.compose_change_orders = [](act::orders_t& orders, unit::unit_t& unit,
                                   const std::vector<std::int32_t>& before,
                                   const std::vector<std::int32_t>& after) {
    compose_change_orders(orders, unit, before, after, {}, nullptr, 0);
  };
  hooks.release_orders = release_unit;
  return hooks;
}

}  // namespace

rule_hooks_t& rule_hooks() {
  // Built on the first call, so it is ready even during static initialization; installing through
  // the reference changes it for everyone.
  static rule_hooks_t hooks = with_composers();
  return hooks;
}

}  // namespace velkor::battle::logic
