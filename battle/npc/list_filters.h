#pragma once
// The small list filters and point tests of the NPC turns. The filters keep the order of what
// they keep, except the facing-first partition. Groups are per-direction results: any type with
// a `useful_count` and a `hit_units` list.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle_records/grid_point.h"
#include "battle_records/mastered_skills.h"
#include "battle/stratum/grid.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::npc {

// Attack-like: `standard_attack` (byte 84 bit 7) or `attack_substitute` (byte 80 bit 6).
bool is_attack_like(const info::skillinf_t& record);

using candidates_t = std::vector<info::skill_ref_t>;

// The first candidate whose skill is `ai_usable` (byte 84 bit 5) and attack-like; end when none.
candidates_t::iterator find_marked_attack(candidates_t& candidates);

// The first rectangle overlapping `area`; end when none.
std::vector<grid_rect_t>::const_iterator find_overlapping_rect(const std::vector<grid_rect_t>& rects,
                                                               const grid_rect_t& area);

// The partition with two cursors: the front cursor skips what qualifies, the back cursor what
// does not, then the two swap and both move on. The order inside each group is the one this
// leaves, not the original one. Answers the first element of the second group.
template <class Iterator, class Predicate>
Iterator two_cursor_partition(Iterator first, Iterator last, Predicate qualifies) {
  for (;;) {
    for (;;) {
      if (first == last) return first;
      if (!qualifies(*first)) break;
      ++first;
    }
    do {
      --last;
      if (first == last) return first;
    } while (!qualifies(*last));
    std::iter_swap(first, last);
    ++first;
  }
}

// The directions equal to `facing` to the front, by the two-cursor partition.
void move_facing_first(std::vector<std::int32_t>& directions, std::int32_t facing);

// The straight-line test: the direction from `from` to the centre of the unit's area is `dir`
// (a centre at `from` has none).
bool in_straight_line(float_point_t from, std::int32_t dir, const unit::unit_t& unit);
void keep_in_straight_line(std::vector<std::shared_ptr<unit::unit_t>>& units, float_point_t from,
                           std::int32_t dir);

struct row_order_t {
  bool operator()(grid_point_t a, grid_point_t b) const { return z_then_x(a, b); }
};
using cell_set_t = std::set<grid_point_t, row_order_t>;

// Every cell of the area with both upper bounds taken in: one column and one row beyond it.
void add_closed_area_cells(cell_set_t& cells, const grid_rect_t& area);

// Removes the units `hides` holds for (empty entries stay) and adds each removed unit's cells,
// upper bounds included, to `cells`.
void remove_hidden_units(std::vector<std::shared_ptr<unit::unit_t>>& units,
                         const std::function<bool(const unit::unit_t&)>& hides, cell_set_t& cells);

template <class Group>
void keep_positive_counts(std::vector<Group>& groups) {
  std::erase_if(groups, [](const Group& group) { return !(group.useful_count > 0); });
}

template <class Group>
typename std::vector<Group>::iterator find_non_empty(std::vector<Group>& groups) {
  return std::find_if(groups.begin(), groups.end(),
                      [](const Group& group) { return !group.hit_units.empty(); });
}

template <class Group>
void keep_non_empty(std::vector<Group>& groups) {
  std::erase_if(groups, [](const Group& group) { return group.hit_units.empty(); });
}

template <class Group>
void keep_at_least(std::vector<Group>& groups, std::size_t size) {
  std::erase_if(groups, [size](const Group& group) { return group.hit_units.size() < size; });
}

template <class Value>
typename std::vector<std::pair<std::int32_t, Value>>::iterator find_by_id(
    std::vector<std::pair<std::int32_t, Value>>& pairs, std::int32_t id) {
  return std::find_if(pairs.begin(), pairs.end(), [id](const auto& pair) { return pair.first == id; });
}

// Drops the entries whose id is in `sorted_ids` (ascending).
template <class Value>
void drop_listed_ids(std::vector<std::pair<std::int32_t, std::shared_ptr<Value>>>& entries,
                     const std::vector<std::int32_t>& sorted_ids) {
  std::erase_if(entries, [&](const auto& entry) {
    return std::binary_search(sorted_ids.begin(), sorted_ids.end(), entry.first);
  });
}

// The point lies in the rectangle grown by one cell on every side.
bool touches_rect(grid_point_t point, const grid_rect_t& rect);

// Both coordinate differences are at most 1.
bool adjacent(grid_point_t a, grid_point_t b);

}  // namespace velkor::battle::npc
