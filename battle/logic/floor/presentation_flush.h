#pragma once
// The view changes that a sight refresh or a turn's end collected, as top-level orders in the
// one order the view needs them: hides, discards, the marker-blind state, the markers. Beside
// them the turn end's scope order. (The suborder form is `flush_pending_view_changes`.)
#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/logic/floor/floor_views.h"

namespace velkor::battle::unit {
class unit_t;
struct vision_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

// The marker-blind state a vision asks for: 1 blind, else 2.
std::int32_t requested_blind_state(const unit::vision_t& vision);

// The full flush of the sight reactions and the turn end. Every order names the subject alone
// (the viewing unit, or the turn's current actor, 0 without one); with `immediate` the orders
// wait and do not stop the sequence, without it they stop it. A blind state that differs from
// the memory's is stored and shown; the markers are shown when they differ from the last shown
// ones, when `force` is set or when the batch was already dirty. The batch ends empty.
void flush_presentation_state(act::orders_t& orders, pending_view_changes_t& pending, std::int32_t subject,
                              std::uint8_t immediate, std::int32_t blind, std::uint8_t force);

// The reduced flush of a computer-controlled unit's step: no marker-blind order (the memory's
// state goes back to 0, so the next full flush shows it again) and no forced markers.
void flush_awareness_state(act::orders_t& orders, pending_view_changes_t& pending, const unit::unit_t& unit,
                           std::uint8_t immediate);

// The turn end's scope callback: the unit's scope order for the value and the sight counter;
// `flag` set, it neither waits nor stops the sequence.
void append_scope_order(act::orders_t& orders, const unit::unit_t& unit, std::int32_t value,
                        const std::shared_ptr<unsigned int>& counter, bool flag);

}  // namespace velkor::battle::logic
