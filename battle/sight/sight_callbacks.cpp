/*
 * Carries the results of the sight code to their destination, either an order list or the
 * suborders of an action. The sight core sees only the callback types and need not know which it
 * is. The lambdas made here capture the order list, action and unit by reference, so they must not
 * outlive them.
 */
#include "battle/sight/sight_callbacks.h"

#include <utility>

#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/floor/presentation_flush.h"
#include "battle/logic/orders/show_log.h"
#include "battle/sight/player_sight.h"
#include "battle/sight/sense_aura.h"

namespace velkor::battle::sight {

void flush_into_orders_t::operator()(logic::pending_view_changes_t&& pending) const {
  logic::flush_presentation_state(orders, pending, subject, immediate, blind, force);
}

// Takes the unit itself and passes neither a blind state nor a force flag, unlike the flush above.
void step_flush_into_orders_t::operator()(logic::pending_view_changes_t&& pending) const {
  logic::flush_awareness_state(orders, pending, unit, immediate);
}

void flush_into_action_t::operator()(logic::pending_view_changes_t&& pending) const {
  logic::flush_pending_view_changes(action, pending, immediate, blind, force != 0);
}

void sense_aura_into_orders_t::operator()(bool on) const { append_sense_aura(orders, unit, on, no_stopper); }

sense_callback_t sense_aura_into_action(act::action_t& action, const unit::unit_t& unit) {
  return [&action, &unit](bool on) { logic::append_sense_aura_suborder(action, unit, on); };
}

scope_callback_t scope_into_orders(act::orders_t& orders) {
  return [&orders](unit::unit_t& unit, std::int32_t value, const std::shared_ptr<unsigned int>& sight,
                   bool with_subject) { append_scope(orders, unit, value, sight, with_subject); };
}

// Interchangeable with scope_into_orders for the caller, but the order is built by
// append_scope_order.
scope_callback_t scope_at_turn_end(act::orders_t& orders) {
  return [&orders](unit::unit_t& unit, std::int32_t value, const std::shared_ptr<unsigned int>& sight,
                   bool flag) { logic::append_scope_order(orders, unit, value, sight, flag); };
}

// The unit goes unused, as the suborder is given just the value, the shared holder and the flag.
scope_callback_t scope_into_action(act::action_t& action) {
  return [&action](unit::unit_t&, std::int32_t value, const std::shared_ptr<unsigned int>& sight, bool flag) {
    auto scope = std::make_shared<act::scope_so>();
    scope->value = value;
    scope->counter = sight;
    scope->flag = flag ? 1 : 0;
    logic::append_suborder(action, std::move(scope));
  };
}

}  // namespace velkor::battle::sight
