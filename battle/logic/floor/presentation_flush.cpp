/*
 * Turns a batch of collected view changes into top-level orders at the end of the caller's list,
 * setting on each order how it chains and whether it holds the sequence. Both flushes take the
 * hides first, then the discards, then settle the blind state, then the markers. They differ in
 * the placings they pass and in what they do with the blind state. Each step empties its own set,
 * so a repeated flush with nothing newly collected adds no hides or discards.
 */
#include "battle/logic/floor/presentation_flush.h"

#include <utility>

#include "battle/act/order_pool.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {
namespace {

// How an order of the flush takes its place in the sequence.
struct placing_t {
  // The two bytes are independent: the awareness flush passes 0 and 0 for immediate hides, which
  // neither chain nor hold.
  std::uint8_t chained;
  std::uint8_t barrier;
};

// Immediate orders follow their unit's chain; the others wait behind their unit's pending work.
placing_t placing_for(std::uint8_t immediate) { return immediate != 0 ? placing_t{1, 0} : placing_t{0, 1}; }

template <class Order>
void push_placed(act::orders_t& orders, std::shared_ptr<Order> order, std::int32_t subject,
                 placing_t placing) {
  set_single_subject(*order, subject, placing.barrier);
  order->chained = placing.chained;
  orders.push_back(std::move(order));
}

// `immediate_placing` counts only for immediate hides; the others take {0, 1} whatever the caller
// passes.
void flush_hides(act::orders_t& orders, pending_view_changes_t& pending, std::int32_t subject,
                 std::uint8_t immediate, placing_t immediate_placing) {
  if (pending.hides.empty()) return;
  const placing_t placing = immediate != 0 ? immediate_placing : placing_t{0, 1};
  push_placed(orders, act::make_pooled_order<act::hides_t>(std::move(pending.hides), immediate), subject, placing);
  // A moved-from set has no promised content, so the clear is what makes the batch empty.
  pending.hides.clear();
}

void flush_discards(act::orders_t& orders, pending_view_changes_t& pending, std::int32_t subject,
                    placing_t placing) {
  if (pending.discards.empty()) return;
  push_placed(orders, act::make_pooled_order<act::discard_t>(std::move(pending.discards)), subject, placing);
  pending.discards.clear();
}

// The set is empty afterwards in any case.
void flush_markers(act::orders_t& orders, pending_view_changes_t& pending, std::int32_t subject, bool force,
                   placing_t placing) {
  // Asked before the markers move out, as the test reads the batch. Markers that are not due are
  // dropped, not kept for a later flush.
  if (markers_due(pending, force))
    push_placed(orders, act::make_pooled_order<act::marker_t>(std::move(pending.markers)), subject, placing);
  pending.markers.clear();
}

}  // namespace

std::int32_t requested_blind_state(const unit::vision_t& vision) { return vision.see_all ? 1 : 2; }

void flush_presentation_state(act::orders_t& orders, pending_view_changes_t& pending, std::int32_t subject,
                              std::uint8_t immediate, std::int32_t blind, std::uint8_t force) {
  const placing_t placing = placing_for(immediate);
  flush_hides(orders, pending, subject, immediate, placing);
  // Discards are chained here even when `immediate` is 0, unlike in the awareness flush.
  flush_discards(orders, pending, subject, {1, 0});
  // A state of 0 is stored without an order. Otherwise 1 sends 1 and 2 sends 0, so going from 1 to
  // 2 sends a single 0.
  if (pending.memory.blind != blind) {
    pending.memory.blind = blind;
    if (blind != 0)
      push_placed(orders, act::make_pooled_order<act::marker_blind_t>(blind == 1 ? 1 : 0), subject, placing);
  }
  flush_markers(orders, pending, subject, force != 0, placing);
}

void flush_awareness_state(act::orders_t& orders, pending_view_changes_t& pending, const unit::unit_t& unit,
                           std::uint8_t immediate) {
  const placing_t placing = placing_for(immediate);
  flush_hides(orders, pending, unit.serial, immediate, {0, 0});
  flush_discards(orders, pending, unit.serial, placing);
  pending.memory.blind = 0;
  flush_markers(orders, pending, unit.serial, false, placing);
}

void append_scope_order(act::orders_t& orders, const unit::unit_t& unit, std::int32_t value,
                        const std::shared_ptr<unsigned int>& counter, bool flag) {
  std::shared_ptr<act::scope_t> order = make_scope_order(unit, value, counter, flag ? 1 : 0);
  if (!flag) order->barrier = 1;
  orders.push_back(std::move(order));
}

}  // namespace velkor::battle::logic
