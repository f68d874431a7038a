/*
 * Keeps one process-wide list of weak references to moved units, in call order, repeats included
 * and null ignored.
 */
#include "battle/logic/movement/moved_units.h"

namespace velkor::battle::logic {

std::vector<std::weak_ptr<unit::unit_t>>& moved_unit_list() {
  static std::vector<std::weak_ptr<unit::unit_t>> units;
  return units;
}

void mark_moved(const std::shared_ptr<unit::unit_t>& unit) {
  if (unit) moved_unit_list().push_back(unit);
}

}  // namespace velkor::battle::logic
