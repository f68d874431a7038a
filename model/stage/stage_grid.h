#pragma once
// The floor grid a battle stage is built over, as the stage loader reads it: width, height and
// one cell record per grid number (x + z * width). A grid number at or beyond the cell count,
// and a point outside the grid, read a fixed empty cell.
#include <cstdint>
#include <string>
#include <vector>

struct SStageCell {
  int32_t kind = 1;   // 1: drawn "#" in the dump; never a passage
  int32_t room = -1;  // 1-based room number; 0 or less outside rooms
  bool has_floor = false;
};

struct SStageGrid {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<SStageCell> cells;

  // The cells present, which the builder makes width * height.
  uint32_t CellCount() const { return static_cast<uint32_t>(cells.size()); }
  const SStageCell& Cell(uint32_t grid_no) const;
  const SStageCell& At(int32_t x, int32_t z) const;

  bool HasFloor(int32_t x, int32_t z) const { return At(x, z).has_floor; }
  // Not kind 1 and of no room; the floor flag is not looked at.
  bool IsPassage(int32_t x, int32_t z) const;
};

// room - 1 when that, taken unsigned, is below `cell_count`; else -1.
int32_t RoomIndexWithin(int32_t room, uint32_t cell_count);

// The cell's room number minus one when that, taken unsigned, is below the cell count; else -1.
int32_t room_index_of_cell(const SStageGrid& grid, uint32_t grid_no);

// "grid        (W,H)", then per row eight spaces and one entry per column: "#" for kind 1, "X"
// without floor, the room index inside a room, a space otherwise.
std::vector<std::string> StageGridDumpLines(const SStageGrid& grid);
