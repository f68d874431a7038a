#pragma once
// The floor's alert and silence run out: once per counted turn each running state loses a turn;
// when none is left the state goes, with its indicator and a battle-log line.
#include <memory>

#include "battle/act/order.h"
#include "battle/core/combined_flags.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::turn {

struct countdown_context_t {
  std::weak_ptr<unit::unit_t> current_actor;
  act::orders_t& orders;
};

using floor_state_slot_t = std::unique_ptr<combined_flags_t::state_t>;

// True when the state ended in this call. The state's `value` is the turns left.
bool count_down_alert(countdown_context_t& context, floor_state_slot_t& slot);
bool count_down_silence(countdown_context_t& context, floor_state_slot_t& slot);

}  // namespace velkor::battle::turn
