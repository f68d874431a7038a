#pragma once
// The callbacks through which the sight routines hand on what they found, so that one routine
// serves both a list of top-level orders and the running action: the completion callbacks that
// flush the collected view changes, the flag callbacks of the passive-79 sense aura and the
// scope callbacks of the player's sight hole.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/logic/floor/floor_views.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::sight {

using flush_callback_t = std::function<void(logic::pending_view_changes_t&&)>;
using sense_callback_t = std::function<void(bool)>;
using scope_callback_t =
    std::function<void(unit::unit_t&, std::int32_t, const std::shared_ptr<unsigned int>&, bool)>;

// The callbacks into orders or into the running action, which the sight routines run for every
// unit that moves. Their state does not fit inside a std::function, so a caller that runs the
// routine at once hands one over as std::cref(callback): the function then keeps a reference and
// allocates nothing.
// Completion: the full flush naming `subject` (the unit of the sight reactions, or the turn's
// current actor at its end, 0 for none). `blind` is the marker-blind state asked for (1 blind,
// 2 seeing).
struct flush_into_orders_t {
  act::orders_t& orders;
  std::int32_t subject;
  std::uint8_t immediate;
  std::int32_t blind;
  std::uint8_t force;
  void operator()(logic::pending_view_changes_t&& pending) const;
};
// Completion of a computer-controlled unit's step follow-up: the reduced flush.
struct step_flush_into_orders_t {
  act::orders_t& orders;
  const unit::unit_t& unit;
  std::uint8_t immediate;
  void operator()(logic::pending_view_changes_t&& pending) const;
};
// Completion into the running action: the sight reactions, and the post-move dispatch (blind and
// force 0).
struct flush_into_action_t {
  act::action_t& action;
  std::uint8_t immediate;
  std::int32_t blind;
  std::uint8_t force;
  void operator()(logic::pending_view_changes_t&& pending) const;
};
// The unit's sense aura as an order, stopping the sequence unless `no_stopper`.
struct sense_aura_into_orders_t {
  act::orders_t& orders;
  const unit::unit_t& unit;
  bool no_stopper;
  void operator()(bool on) const;
};

// Flag callback: the unit's sense aura as a suborder of the running action.
sense_callback_t sense_aura_into_action(act::action_t& action, const unit::unit_t& unit);

// Scope callbacks: the sight hole as an order of the sight reactions, of the turn end, or as a
// suborder of the running action.
scope_callback_t scope_into_orders(act::orders_t& orders);
scope_callback_t scope_at_turn_end(act::orders_t& orders);
scope_callback_t scope_into_action(act::action_t& action);

}  // namespace velkor::battle::sight
