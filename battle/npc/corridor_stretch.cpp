/*
 * Finds the free cells between two corridor cells by locating both on one recorded path and
 * copying what lies between them in walking order.
 */
#include "battle/npc/corridor_stretch.h"

#include <algorithm>

namespace velkor::battle::npc {

corridor_stretch_t corridor_route(const stratum::floor_structure_t& floor, stratum::grid_no start,
                                  stratum::grid_no target, const std::vector<stratum::grid_no>& obstacles) {
  if (start == target || floor.room_index_at(from_grid_no(start)) != -1 ||
      floor.room_index_at(from_grid_no(target)) != -1)
    return {};
  for (const auto& [key, corridor] : floor.corridors) {
    const std::vector<stratum::grid_no>& path = corridor.path;
    const auto from = std::find(path.begin(), path.end(), start);
    const auto to = std::find(path.begin(), path.end(), target);
    if (from == path.end() || to == path.end()) continue;
    corridor_stretch_t stretch;
    stretch.found = true;
    stretch.backwards = to < from;
    // A reverse iterator points one cell before its base, so both ends stay out. On path 10, 11,
    // 12, 13 from 13 to 10, inner becomes 12, 11. Adjacent cells give an empty inner that still
    // counts as found.
    if (stretch.backwards)
      stretch.inner.assign(std::make_reverse_iterator(from), std::make_reverse_iterator(to + 1));
    else
      stretch.inner.assign(from + 1, to);
    const bool blocked =
        std::any_of(stretch.inner.begin(), stretch.inner.end(), [&obstacles](stratum::grid_no cell) {
          return std::binary_search(obstacles.begin(), obstacles.end(), cell);
        });
    // A blocked corridor does not end the search; a later one holding both cells may still serve.
    if (!blocked) return stretch;
  }
  return {};
}

}  // namespace velkor::battle::npc
