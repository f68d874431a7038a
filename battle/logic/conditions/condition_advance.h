#pragma once
// A unit's conditions move on by one turn: every unit ages its conditions and toggles its
// half-turn mark; the player's turn also counts the turn, runs down the traps' lifetimes (while
// time runs) and the detection timers (always).
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/object.h"

namespace velkor::battle::unit {

struct advance_conditions_result_ex : advance_conditions_result_t {
  // A detection timer ran out; `expired_flags` is the OR of every timer's flags at that moment.
  bool timers_expired = false;
  std::uint32_t expired_flags = 0;
  // Left false here; the turn's start reads it.
  bool announce = false;
  bool traps_expired = false;
  // In floor-object list order.
  std::vector<std::shared_ptr<lower_t>> expired_traps;
  std::vector<std::shared_ptr<lower_t>> ticking_traps;
};

}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

// Whether a passive-27 or passive-28 entry of value 1 or more holds.
bool holds_half_turn_passive(const unit::unit_t& unit);

// Ages the unit's conditions into the result (expired shared conditions listed for the player
// only) and toggles the controller's half-turn mark.
void advance_condition_timers(unit::unit_t& unit, unit::advance_conditions_result_t& result);

// The unit's conditions aged into `result`; the player's turn fills the rest of the record too.
// True for the player. The caller keeps the record: every unit's upkeep runs this each turn.
bool advance_conditions(unit::unit_t& unit, unit::advance_conditions_result_ex& result);

}  // namespace velkor::battle::logic
