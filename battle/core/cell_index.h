/*
 * Shares ownership of the floor's objects and answers what lies in a cell, a rectangle or a list
 * of cells. Code that moves an object must call touch afterwards, because the index searches its
 * own copy of the cell number. Queries are not const since they may sort first; equal_range is
 * const and relies on an earlier refresh.
 */
#pragma once
// The objects lying on a battle floor, found by cell: one vector sorted by cell number, sorted
// again lazily once objects were added or moved (touch).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class lower_t;
}

namespace velkor::battle {

class cell_index_t {
 public:
  struct entry_t {
    // Read from the object's point when added and at each sorting refresh; stale in between if the
    // object moves.
    stratum::grid_no cell;
    std::shared_ptr<unit::lower_t> object;
  };
  using predicate_t = std::function<bool(const unit::lower_t&)>;
  using objects_t = std::vector<std::shared_ptr<unit::lower_t>>;
  using iterator = std::vector<entry_t>::const_iterator;

  bool add(std::shared_ptr<unit::lower_t>&& object);
  void touch();
  std::int32_t erase_serial(std::int32_t serial);
  void refresh();
  std::pair<iterator, iterator> equal_range(stratum::grid_no cell) const;
  bool any_at(stratum::grid_no cell, const predicate_t& predicate);
  bool any_in_rect(const grid_rect_t& rect);
  bool any_in_rect_if(const grid_rect_t& rect, const predicate_t& predicate);
  objects_t objects_at(stratum::grid_no cell);
  objects_t collect_in_rect(const grid_rect_t& rect, std::size_t expected);
  objects_t collect_in_cells(const std::vector<stratum::grid_no>& cells, std::size_t expected);
  objects_t collect_in_area(const grid_rect_t& area);
  objects_t collect_in_area_except(const grid_rect_t& area, const predicate_t& predicate);
  bool any_in_area(const grid_rect_t& area, const predicate_t& predicate);
  bool any_in_cells(const std::vector<stratum::grid_no>& cells, const predicate_t& predicate);

  std::vector<entry_t> entries;
  // Equal to version while the entries are in order; both start at 0 because an empty index needs
  // no sort.
  std::int32_t sorted_version = 0;
  std::int32_t version = 0;

 private:
  void bump();
  void append_cell(stratum::grid_no cell, objects_t& out) const;
  static void make_unique(objects_t& objects);
};

}  // namespace velkor::battle
