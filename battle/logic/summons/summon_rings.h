#pragma once
// Where called units are put: the two rings around the party's units, the ring of cells round
// the caller ordered from its front, and the cells within a margin of a unit's area.
#include <cstdint>
#include <vector>

#include "battle/stratum/grid.h"

namespace velkor::battle::logic {

// A cell with the facing a unit placed there takes.
struct facing_cell_t {
  grid_point_t cell;
  std::int32_t facing;
  friend bool operator<(const facing_cell_t& a, const facing_cell_t& b) {
    if (a.cell.x != b.cell.x) return a.cell.x < b.cell.x;
    if (a.cell.z != b.cell.z) return a.cell.z < b.cell.z;
    return a.facing < b.facing;
  }
  friend bool operator==(const facing_cell_t& a, const facing_cell_t& b) {
    return a.cell.x == b.cell.x && a.cell.z == b.cell.z && a.facing == b.facing;
  }
};

// For each anchor's top-left cell and each of the eight directions, the cells `distance` and
// `distance` + 1 steps away, facing back toward the anchor; sorted, without duplicates.
std::vector<facing_cell_t> anchor_ring_cells(const std::vector<grid_point_t>& anchors, std::int32_t distance);

// A cell of the ring round an area with its direction relative to the area's facing (0 ahead,
// 4 behind, the same number on both sides) and the angular key it was ordered by.
struct ring_cell_t {
  grid_point_t cell;
  std::int32_t relative;
  float key;
};
// The cells bordering the area, front first: by the angle between the facing and the cell, a
// cell on the left before the one on the right at the same angle, equal keys in row order.
std::vector<ring_cell_t> front_first_ring(const grid_rect_t& area, std::int32_t facing);

// The cells of the area widened by `margin` on every side, row by row.
std::vector<grid_point_t> cells_around(const grid_rect_t& area, std::int32_t margin);

}  // namespace velkor::battle::logic
