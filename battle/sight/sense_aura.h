#pragma once
// The sense aura of passive 79: a unit holding it senses while it stands on a floor object 1014
// (or always, while the floor's sense-off bit keeps those objects off the floor); the state is
// kept in the controller and every change is shown as the unit's aura.
#include <cstdint>

#include "battle/act/order.h"
#include "battle/sight/sight_callbacks.h"

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::logic {
class log_t;
}

namespace velkor::battle::sight {

struct sense_change_t {
  bool changed = false;
  bool on = false;
};

// The state (1 on, -1 off) is stored in the controller's `sense_turns`.
sense_change_t sense_state(const unit::unit_t& unit, logic::log_t& controller, bool has_79);
// Only for a unit holding passive 79 or still sensing; the callback hears each change. True
// when the state changed.
bool check_sense(const unit::unit_t& unit, logic::log_t& controller, const sense_callback_t& callback);

void append_sense_aura(act::orders_t& orders, const unit::unit_t& unit, bool state, bool no_stopper);

}  // namespace velkor::battle::sight
