/*
 * Takes one turn off a floor state per call and, when none is left, clears it and queues its
 * indicator order, then its log line. The two public functions share one template and differ in
 * the indicator type and message number.
 */
#include "battle/turn/floor_countdowns.h"

#include "battle/act/orders/turns/turn_orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/unit/object.h"

namespace velkor::battle::turn {

namespace {

template <class Indicator>
bool count_down(countdown_context_t& context, floor_state_slot_t& slot, std::int32_t message) {
  // An empty slot returns false, so an ended state is reported once. A value of 2 drops to 1 and
  // stays; the next call ends it.
  if (!slot) return false;
  slot->value -= 1;
  if (slot->value >= 1) return false;
  slot.reset();
  const std::shared_ptr<unit::unit_t> actor = context.current_actor.lock();
  context.orders.push_back(std::make_shared<Indicator>(actor.get(), false));
  const logic::log_text_t line = logic::message_line(get_bt_message(message, 0));
  if (actor) {
    // The actor is held weakly and may be gone; the line is then logged without a unit.
    logic::append_unit_log_order(context.orders, *actor, nullptr, line);
  } else {
    context.orders.push_back(logic::make_log_order(line));
  }
  return true;
}

}  // namespace

bool count_down_alert(countdown_context_t& context, floor_state_slot_t& slot) {
  return count_down<act::show_alert_t>(context, slot, 144);
}

bool count_down_silence(countdown_context_t& context, floor_state_slot_t& slot) {
  return count_down<act::show_anacoustic_t>(context, slot, 259);
}

}  // namespace velkor::battle::turn
