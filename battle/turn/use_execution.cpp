/*
 * Narrows the general skill execution to the form that turn code needs, fixing the arguments a
 * turn's use does not vary.
 */
#include "battle/turn/use_execution.h"

#include "battle/logic/execution/skill_execution.h"

namespace velkor::battle::logic {

std::int32_t execute_turn_use(act::orders_t& orders, std::shared_ptr<act::action_t>& action,
                              unit::unit_t& user, bool turned, use_context_t& context,
                              const use_flags_t* flags, std::int32_t* flick, std::uint8_t options) {
  // This byte and the by-value options are local, so a change made to either during the execution
  // ends with this call.
  std::uint8_t redirected = turned ? 1 : 0;
  const std::shared_ptr<skill_targets_t> no_targets;
  const std::shared_ptr<warping_t> no_warp;
  return execute_skill(orders, action, user, redirected, context, flags, 1, 0, flick, &options, nullptr,
                       nullptr, no_targets, no_warp, 0, 0);
}

}  // namespace velkor::battle::logic
