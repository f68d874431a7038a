#pragma once
// One use of a skill, a standard attack or an item by one unit: targets resolved, actions made
// and run through their phases, reactions queued, costs paid, one act order appended.
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/logic/context/use_flags.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class warping_t;
class skill_targets_t;

// The use's collected object, handed to the caller's collector at the end.
using use_collector_t = std::shared_ptr<void>;

// Results: 0 not performed (no target and not forced: nothing paid, no act order appended),
// 1 performed, 2 performed and an action set the user's result mark.
// `flags` null: rolled here. `options` bit 0 announces; bits 0 and 2 together waive the costs.
// Filter modes: 1 always, 0 when the user holds the passive (116, 130), other values never.
std::int32_t execute_skill(act::orders_t& orders, std::shared_ptr<act::action_t>& act_out, unit::unit_t& user,
                           std::uint8_t& redirected, use_context_t& context, const use_flags_t* flags,
                           std::int32_t forced, std::int32_t user_option, std::int32_t* result_out,
                           const std::uint8_t* options, const void* reserved, use_collector_t* collector,
                           const std::shared_ptr<skill_targets_t>& given_targets,
                           const std::shared_ptr<warping_t>& warp, std::int32_t filter_mode_a,
                           std::int32_t filter_mode_b);

}  // namespace velkor::battle::logic
