#pragma once
// What the NPC movement reads of the unit's floor: the floor structure, rooms by cell, and areas
// moved by one step or made of one cell.
#include <cstdint>

#include "battle/core/system.h"
#include "battle/stratum/floor_structure.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"

namespace velkor::battle::npc {

inline const stratum::floor_structure_t* floor_of(const unit::unit_t& unit) {
  const system_t* world = unit.owner;
  return world != nullptr && world->stratum ? world->stratum->structure.get() : nullptr;
}

// -1 in a corridor, outside the floor or without one.
inline std::int32_t room_at(const unit::unit_t& unit, grid_point_t point) {
  const stratum::floor_structure_t* floor = floor_of(unit);
  return floor != nullptr ? floor->room_index_at(point) : -1;
}

inline grid_point_t area_origin(const grid_rect_t& area) { return {area.x0, area.z0}; }

inline grid_rect_t shifted_area(const grid_rect_t& area, grid_point_t step) {
  return {area.x0 + step.x, area.z0 + step.z, area.x1 + step.x, area.z1 + step.z};
}

inline grid_rect_t cell_area(grid_point_t point) { return {point.x, point.z, point.x + 1, point.z + 1}; }

}  // namespace velkor::battle::npc
