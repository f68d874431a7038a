#pragma once
// The skill execution as the turn code calls it: forced (the player's and the runs' flag), no
// evaluation cache, collector, fixed targets or warp, and both passive filters off.
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class use_context_t;
struct use_flags_t;

// `flick` null: no weapon-flick answer is asked for.
std::int32_t execute_turn_use(act::orders_t& orders, std::shared_ptr<act::action_t>& action,
                              unit::unit_t& user, bool turned, use_context_t& context,
                              const use_flags_t* flags, std::int32_t* flick, std::uint8_t options);

}  // namespace velkor::battle::logic
