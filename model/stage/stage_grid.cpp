/*
 * Reads the floor grid with bounds checks and prints it as text. Lookups outside the grid all give
 * the same empty cell, so callers may probe neighbours of edge cells without testing first.
 */
#include "model/stage/stage_grid.h"

namespace {

const SStageCell kEmptyCell{};

}  // namespace

const SStageCell& SStageGrid::Cell(uint32_t grid_no) const {
  return grid_no < cells.size() ? cells[grid_no] : kEmptyCell;
}

const SStageCell& SStageGrid::At(int32_t x, int32_t z) const {
  // Both coordinates are checked before numbering; otherwise x equal to the width would read
  // column 0 of the next row.
  if (x < 0 || z < 0 || x >= width || z >= height) return kEmptyCell;
  return Cell(static_cast<uint32_t>(x) + static_cast<uint32_t>(z) * static_cast<uint32_t>(width));
}

bool SStageGrid::IsPassage(int32_t x, int32_t z) const {
  const SStageCell& cell = At(x, z);
  return cell.kind != 1 && cell.room <= 0;
}

int32_t RoomIndexWithin(int32_t room, uint32_t cell_count) {
  // Room 3 gives 2; room 0 wraps to 4294967295 and fails the comparison, as no 32-bit count is
  // above it.
  const uint32_t index = static_cast<uint32_t>(room) - 1u;
  return index < cell_count ? static_cast<int32_t>(index) : -1;
}

int32_t room_index_of_cell(const SStageGrid& grid, uint32_t grid_no) {
  return RoomIndexWithin(grid.Cell(grid_no).room, grid.CellCount());
}

std::vector<std::string> StageGridDumpLines(const SStageGrid& grid) {
  std::vector<std::string> lines;
  lines.push_back("grid        (" + std::to_string(grid.width) + "," + std::to_string(grid.height) + ")");
  for (int32_t z = 0; z < grid.height; ++z) {
    std::string line(8, ' ');
    for (int32_t x = 0; x < grid.width; ++x) {
      const SStageCell& cell = grid.At(x, z);
      // The order decides: a kind 1 cell prints "#" whatever its floor or room.
      if (cell.kind == 1) {
        line += '#';
      } else if (!cell.has_floor) {
        line += 'X';
      } else if (cell.room > 0) {
        const uint32_t grid_no =
            static_cast<uint32_t>(x) + static_cast<uint32_t>(z) * static_cast<uint32_t>(grid.width);
        line += std::to_string(room_index_of_cell(grid, grid_no));
      } else {
        line += ' ';
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}
