#pragma once
// The HP change of one unit's turn end: every gain and loss of the turn gathered in one record,
// then applied once, with one gauge order, one pop-up per reported amount, and the death
// orders when the unit falls.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

struct hp_change_t {
  // Read from the unit by the first step that needs it.
  double max_hp = std::numeric_limits<double>::quiet_NaN();
  std::int32_t total = 0;
  // One pop-up each, in the order added.
  std::vector<std::int32_t> amounts;
  // Set by the first loss that names one; -1 none.
  std::int32_t cause_kind = -1;
  // The inflicter of the cause: its information id, then its type flags.
  std::array<std::int32_t, 2> cause_payload{0, 0};
  double log_delay = 0.0;
  double popup_delay = 0.0;

  // The total moves by the amount (saturating at the 32-bit limits) and the amount is listed.
  void add(std::int32_t amount);
};

// a + b in 64 bits, saturated to the 32-bit range.
std::int32_t saturating_add(std::int64_t a, std::int64_t b);

// Orders name the unit alone, or the unit and the partner when one is given. True when the unit
// died; the caller then runs its own death processing.
bool apply_hp_change(act::orders_t& orders, unit::unit_t& unit, hp_change_t& record, unit::unit_t* partner);

}  // namespace velkor::battle::logic
