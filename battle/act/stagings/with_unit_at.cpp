/*
 * Lends a unit another cell and direction for the length of one call.
 */
#include "battle/act/stagings/with_unit_at.h"

#include "battle/unit/object.h"

namespace velkor::battle::act {

void with_unit_at(const unit_placement_t& placement, const std::function<void(unit::unit_t&)>& staging) {
  // The locked pointer keeps the unit alive until its own placement is back.
  const std::shared_ptr<unit::unit_t> unit = placement.unit.lock();
  if (!unit) return;
  const grid_rect_t area = unit->area;
  const std::int32_t dir = unit->dir;
  // Size 2 at cell (4, 5) gives 4, 5, 6, 7.
  unit->area = {placement.cell.x, placement.cell.z, placement.cell.x + unit->size, placement.cell.z + unit->size};
  unit->dir = placement.dir;
  try {
    staging(*unit);
  } catch (...) {
  }
  unit->area = area;
  unit->dir = dir;
}

}  // namespace velkor::battle::act
