#pragma once
// Small floor grids drawn as text: '#' a wall (kind 1, no floor), a digit a room cell of that
// room number with floor, '=' a passage with floor (kind 2, outside rooms), 'o' a hole (kind 2,
// outside rooms, no floor).
#include <string>
#include <vector>

#include "model/stage/stage_grid.h"

namespace stage_test {

inline SStageGrid GridOf(const std::vector<std::string>& rows) {
  SStageGrid grid;
  grid.height = static_cast<int32_t>(rows.size());
  grid.width = rows.empty() ? 0 : static_cast<int32_t>(rows.front().size());
  for (const std::string& row : rows) {
    for (const char c : row) {
      if (c == '#')
        grid.cells.push_back({1, 0, false});
      else if (c == '=')
        grid.cells.push_back({2, -1, true});
      else if (c == 'o')
        grid.cells.push_back({2, -1, false});
      else
        grid.cells.push_back({3, c - '0', true});
    }
  }
  return grid;
}

// Two rooms joined by a bent passage, 6 x 5.
inline SStageGrid TwoRoomsGrid() {
  return GridOf({
      "######",
      "#1==2#",
      "#1#=2#",
      "######",
      "######",
  });
}

}  // namespace stage_test
