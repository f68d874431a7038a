/*
 * Decides whether a cell named by a script can take a unit or object, and logs the reason when it
 * cannot. The tests run from cheap to specific: inside the grid, on floor, then free to enter. The
 * later tests rely on the first, which makes sure that the covered area lies within the floor's
 * size.
 */
#include "battle/core/placement/script_cells.h"

#include <algorithm>
#include <cstdint>

#include "battle/core/system.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

// Bit 0 of the type marks the players here; a single other unit overlapping the area is enough to
// give false.
bool only_players_hold(const system_t& system, const grid_rect_t& area) {
  for (const auto& [serial, unit] : system.units)
    if (unit && (unit->type & 1) == 0 && overlaps(unit->area, area)) return false;
  return true;
}

std::int32_t script_coordinate(std::int32_t grid) { return unit::wrapping_add(grid, -2); }

// Why the record may not stand at the cell, or null. A record of no size still takes its cell.
const char* refusal(system_t& system, const info::unitinf_t& record, grid_point_t cell, bool replacing_player) {
  const stratum::floor_structure_t* floor = system.stratum ? system.stratum->structure.get() : nullptr;
  // Kept in 64 bits so that a huge coordinate plus the size cannot wrap round and pass the bounds
  // test below.
  const std::int64_t size = std::max(unit::info_int(&record, 16), 1);
  if (floor == nullptr || cell.x < 0 || cell.z < 0 || cell.x + size > std::int64_t{floor->width} ||
      cell.z + size > std::int64_t{floor->height})
    return "outside the floor";
  // Half-open like the floor's bounds: size 2 at (5, 5) covers 5 to 7 exclusive. The narrowing
  // loses nothing once the bounds test has passed.
  const grid_rect_t area{cell.x, cell.z, static_cast<std::int32_t>(cell.x + size),
                         static_cast<std::int32_t>(cell.z + size)};
  if (!system.rect_is_floor(area)) return "not floor";
  if (system.can_enter(cell, record.id, static_cast<std::int32_t>(size), record.kind, false)) return nullptr;
  // Asked only after the ordinary test has failed, and only for records of kind 1.
  if (replacing_player && record.kind == 1 && only_players_hold(system, area)) return nullptr;
  return "taken";
}

}  // namespace

bool script_cell_is_free(system_t& system, const info::unitinf_t& record, grid_point_t cell, const char* binding,
                         bool replacing_player) {
  const char* reason = refusal(system, record, cell, replacing_player);
  if (reason == nullptr) return true;
  LogPrintf("battle\\btSystem(-1): error: %s: the cell (%d, %d) is %s; nothing is placed.", binding,
            script_coordinate(cell.x), script_coordinate(cell.z), reason);
  return false;
}

}  // namespace velkor::battle
