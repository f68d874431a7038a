/*
 * These helpers search, reorder and thin out the lists an NPC turn works with, and test cells
 * against rectangles. The filters change the caller's vector in place, while the searches hand
 * back iterators into it that stay good only until the vector changes. Empty unit pointers fare
 * differently: the straight-line filter drops them, the hidden-unit filter keeps them.
 */
#include "battle/npc/list_filters.h"

#include <cstdlib>

#include "battle/logic/targets/unit_area_search.h"
#include "battle/npc/skill_choice.h"
#include "battle/unit/object.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::npc {

bool is_attack_like(const info::skillinf_t& record) {
  return is_standard_attack(record) || is_attack_substitute(record);
}

candidates_t::iterator find_marked_attack(candidates_t& candidates) {
  return std::find_if(candidates.begin(), candidates.end(), [](const info::skill_ref_t& candidate) {
    const info::skillinf_t* record = candidate_record(candidate);
    return record != nullptr && has_ai_usable(*record) && is_attack_like(*record);
  });
}

std::vector<grid_rect_t>::const_iterator find_overlapping_rect(const std::vector<grid_rect_t>& rects,
                                                               const grid_rect_t& area) {
  return std::find_if(rects.begin(), rects.end(),
                      [&area](const grid_rect_t& rect) { return rect_intersects(rect, area); });
}

void move_facing_first(std::vector<std::int32_t>& directions, std::int32_t facing) {
  // With directions 0 1 2 3 and facing 2 the cursors stop at 0 and 2 and swap them, which leaves 2
  // 1 0 3: the other entries do not keep their order.
  two_cursor_partition(directions.begin(), directions.end(),
                       [facing](std::int32_t dir) { return dir == facing; });
}

bool in_straight_line(float_point_t from, std::int32_t dir, const unit::unit_t& unit) {
  // Only the centre counts. The other cells of a large unit are not looked at.
  const float_point_t centre = rect_center(unit.area);
  return direction_of(centre.x - from.x, centre.z - from.z) == dir;
}

void keep_in_straight_line(std::vector<std::shared_ptr<unit::unit_t>>& units, float_point_t from,
                           std::int32_t dir) {
  std::erase_if(units, [&](const std::shared_ptr<unit::unit_t>& unit) {
    return unit == nullptr || !in_straight_line(from, dir, *unit);
  });
}

void add_closed_area_cells(cell_set_t& cells, const grid_rect_t& area) {
  // 64-bit counters: an upper bound at the largest int32 still ends the loop.
  for (std::int64_t z = area.z0; z <= area.z1; ++z)
    for (std::int64_t x = area.x0; x <= area.x1; ++x)
      cells.insert({static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)});
}

void remove_hidden_units(std::vector<std::shared_ptr<unit::unit_t>>& units,
                         const std::function<bool(const unit::unit_t&)>& hides, cell_set_t& cells) {
  std::erase_if(units, [&](const std::shared_ptr<unit::unit_t>& unit) {
    // The null test comes first because `hides` takes a reference.
    if (unit == nullptr || !hides(*unit)) return false;
    add_closed_area_cells(cells, unit->area);
    return true;
  });
}

// Rectangles are half-open, so x0 = 3 and x1 = 5 cover cells 3 and 4, and the test accepts x from
// 2 to 5. The 64-bit sums keep the one-cell margin from overflowing at the ends of the int32
// range.
bool touches_rect(grid_point_t point, const grid_rect_t& rect) {
  const std::int64_t x = point.x;
  const std::int64_t z = point.z;
  return std::int64_t{rect.x0} - 1 <= x && x < std::int64_t{rect.x1} + 1 && std::int64_t{rect.z0} - 1 <= z &&
         z < std::int64_t{rect.z1} + 1;
}

bool adjacent(grid_point_t a, grid_point_t b) {
  return std::llabs(std::int64_t{a.x} - b.x) <= 1 && std::llabs(std::int64_t{a.z} - b.z) <= 1;
}

}  // namespace velkor::battle::npc
