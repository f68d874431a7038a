// The floor grid as the stage reads it: cells outside, room indices and the text dump.
#include "model/stage/stage_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/stage/stage_grid_fixture.h"

namespace stage_grid_test {

using stage_test::GridOf;

TEST(StageGridTest, DumpShowsWallsHolesRoomIndicesAndPassages) {
  const SStageGrid grid = GridOf({
      "######",
      "#1==2#",
      "#1o=2#",
      "######",
  });
  const std::vector<std::string> expected = {
      "grid        (6,4)", "        ######", "        #0  1#", "        #0X 1#", "        ######",
  };
  EXPECT_EQ(StageGridDumpLines(grid), expected);
}

TEST(StageGridTest, RoomIndexIsTheRoomNumberLessOneWhileBelowTheCellCount) {
  SStageGrid grid = GridOf({"12", "=#"});
  grid.cells[3] = {3, 4, true};  // room 4 of 4 cells: index 3 is still below the count
  grid.cells[2] = {3, 5, true};
  struct Case {
    uint32_t grid_no;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {3, 3},
      {2, -1},  // room 5: index 4 is not below 4 cells
      {4, -1},  // beyond the cells: the empty cell of room -1
      {0xFFFFFFFFu, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(room_index_of_cell(grid, c.grid_no), c.expected) << c.grid_no;
  grid.cells[0].room = 0;  // 0 - 1 taken unsigned is no index
  EXPECT_EQ(room_index_of_cell(grid, 0), -1);
  EXPECT_EQ(StageGridDumpLines(grid)[2], "        -13");
}

TEST(StageGridTest, PointsOutsideReadAnEmptyWallWithoutFloor) {
  const SStageGrid grid = GridOf({"==", "=="});
  for (const auto& [x, z] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, -1}, std::pair{0, 2}}) {
    EXPECT_FALSE(grid.HasFloor(x, z));
    EXPECT_FALSE(grid.IsPassage(x, z));
    EXPECT_EQ(grid.At(x, z).room, -1);
  }
  EXPECT_TRUE(grid.IsPassage(1, 1));
  const SStageGrid hole = GridOf({"o"});
  EXPECT_TRUE(hole.IsPassage(0, 0));  // a passage whatever its floor
}

}  // namespace stage_grid_test
