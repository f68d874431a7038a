/*
 * Hands out one process-wide list by reference, so every caller adds to, reads and clears the same
 * units.
 */
#include "battle/logic/summons/new_units.h"

namespace velkor::battle::logic {

std::vector<std::shared_ptr<unit::unit_t>>& new_units() {
  static std::vector<std::shared_ptr<unit::unit_t>> units;
  return units;
}

}  // namespace velkor::battle::logic
