/*
 * Tells which room a cell or unit is in by turning cell indices into grid points and asking the
 * floor structure.
 */
#include "battle/sight/floor_cells.h"

#include "battle/core/system.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/object.h"

namespace velkor::battle::sight {

stratum::floor_structure_t* floor_of(const system_t* system) {
  return system != nullptr && system->stratum ? system->stratum->structure.get() : nullptr;
}

std::int32_t room_of_cell(const system_t* system, std::int32_t cell) {
  const stratum::floor_structure_t* floor = floor_of(system);
  // Stopping negative cells before the conversion lets cell_of_unit's -1 be passed straight in.
  if (floor == nullptr || cell < 0) return -1;
  return floor->room_index_at(from_grid_no(static_cast<stratum::grid_no>(cell)));
}

std::int32_t room_of_unit(const unit::unit_t& unit) { return room_of_cell(unit.owner, cell_of_unit(unit)); }

std::int32_t cell_of_unit(const unit::unit_t& unit) {
  const stratum::grid_no cell = to_grid_no({unit.area.x0, unit.area.z0});
  // Folds whatever negative index the conversion gives into -1.
  return cell < 0 ? -1 : cell;
}

}  // namespace velkor::battle::sight
