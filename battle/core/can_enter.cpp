// The placement test of the battle system: whether a unit may stand on an area of the floor.
#include <algorithm>
#include <cstdlib>

#include "battle/core/system.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

namespace {

bool is_fixed_object(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }

// A kind id without a record passes no fixed object.
bool passes_fixed_objects(std::int32_t kind_id) {
  const info::unitinf_t* entering = find_by_key<info::unitinf_t>(kind_id);
  return entering != nullptr && (unit::info_byte(entering, 73) & 0x80) != 0;
}

bool is_lying_mode(std::int32_t move_mode) { return move_mode >= 3 && move_mode <= 12; }

// Whether `other` keeps out a unit moving by `move_mode`: walkers meet every unit but the fixed
// objects they pass, lying objects meet only fixed objects, other modes meet no unit.
bool unit_blocks(const unit::unit_t& other, std::int32_t move_mode, bool passes_fixed) {
  if (move_mode == 1) return !(passes_fixed && is_fixed_object(other));
  return is_lying_mode(move_mode) && is_fixed_object(other);
}

}  // namespace

// The area is half-open, so x1 and z1 are not tested. An empty area passes even when there is no
// floor, because the null check sits inside the loops.
bool system_t::rect_is_floor(const grid_rect_t& area) const {
  const stratum::floor_structure_t* floor = stratum ? stratum->structure.get() : nullptr;
  for (std::int32_t z = area.z0; z < area.z1; ++z) {
    for (std::int32_t x = area.x0; x < area.x1; ++x) {
      if (floor == nullptr || !floor->is_walkable({x, z})) return false;
    }
  }
  return true;
}

// Tests run in the order floor, lying objects, units, doorway, and the first failure ends the
// call. A move mode that is neither 1 nor a lying mode skips the objects and units but still needs
// floor under the whole area.
bool system_t::can_enter(grid_point_t point, std::int32_t kind_id, std::int32_t size, std::int32_t move_mode,
                         bool doorway_rule, const std::function<bool(const unit::lower_t&)>& filter) {
  // The far edge is summed in 64 bits: x = 2147483647 with size 1 gives 2147483648, which is
  // refused here instead of overflowing the rectangle.
  const std::int64_t x1 = static_cast<std::int64_t>(point.x) + size;
  const std::int64_t z1 = static_cast<std::int64_t>(point.z) + size;
  if (x1 > INT32_MAX || z1 > INT32_MAX) return false;
  const grid_rect_t area{point.x, point.z, static_cast<std::int32_t>(x1), static_cast<std::int32_t>(z1)};
  if (!rect_is_floor(area)) return false;

  if (is_lying_mode(move_mode)) {
    const auto any_object = [](const unit::lower_t&) { return true; };
    // The filter picks the objects that block; without one, any object in the area does.
    if (filter ? lowers.any_in_area(area, filter) : lowers.any_in_area(area, any_object)) return false;
  }
  if (move_mode == 1 || is_lying_mode(move_mode)) {
    const bool passes_fixed = move_mode == 1 && passes_fixed_objects(kind_id);
    // No unit is exempt as the mover, so a walker already listed in units can be blocked by its
    // own area.
    for (const auto& [serial, other] : units)
      if (other && overlaps(other->area, area) && unit_blocks(*other, move_mode, passes_fixed)) return false;
  }

  // The doorway rule looks at the point alone, not at the whole area. Outside a room, none of the
  // eight neighbours may belong to one. Inside a room, the point must be at least two orthogonal
  // steps from each exit: with an exit at (5,5), (6,6) passes and (6,5) fails.
  if (doorway_rule) {
    if (!stratum || !stratum->structure) return false;
    const stratum::floor_structure_t& floor = *stratum->structure;
    const std::int32_t room = floor.room_index_at(point);
    if (room < 0) {
      for (std::uint32_t d = 0; d < 8; ++d) {
        const grid_point_t& step = dir_step(d);
        if (floor.room_index_at({point.x + step.x, point.z + step.z}) >= 0) return false;
      }
    } else {
      for (stratum::grid_no exit : floor.room_exits[static_cast<std::size_t>(room)]) {
        const grid_point_t e = from_grid_no(exit);
        if (std::abs(e.x - point.x) + std::abs(e.z - point.z) < 2) return false;
      }
    }
  }
  return true;
}

// Applies the unit rule of can_enter to the whole floor in one pass. Walls and lying objects are
// not marked, so a 0 does not mean that a cell can be entered.
void system_t::mark_unit_blocked_cells(std::int32_t kind_id, std::int32_t move_mode,
                                       std::vector<std::uint8_t>& blocked) const {
  const stratum::floor_structure_t* floor = stratum ? stratum->structure.get() : nullptr;
  // Sized and zeroed before the early return, so a reused vector never keeps old marks; without a
  // floor it ends up empty.
  blocked.assign(floor ? floor->cell_count : 0, 0);
  if (floor == nullptr || !(move_mode == 1 || is_lying_mode(move_mode))) return;
  const bool passes_fixed = move_mode == 1 && passes_fixed_objects(kind_id);
  const std::int64_t width = floor->width;
  // Only full rows count, which keeps the index below cell_count: a width of 10 with 95 cells
  // gives at most 9 rows and a last index of 89. A width of 0 gives no rows.
  const std::int64_t height = std::min<std::int64_t>(floor->height, width ? floor->cell_count / width : 0);
  for (const auto& [serial, other] : units) {
    if (!other || !unit_blocks(*other, move_mode, passes_fixed)) continue;
    const grid_rect_t& a = other->area;
    for (std::int64_t z = std::max<std::int64_t>(a.z0, 0); z < std::min<std::int64_t>(a.z1, height); ++z)
      for (std::int64_t x = std::max<std::int64_t>(a.x0, 0); x < std::min<std::int64_t>(a.x1, width); ++x)
        blocked[static_cast<std::size_t>(z * width + x)] = 1;
  }
}

}  // namespace velkor::battle
