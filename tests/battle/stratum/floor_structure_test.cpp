/*
 * Checks what the floor structure derives from a drawn map: rooms, corridors, and the links
 * between exits that routes use. In the drawings a digit is a room tile, '.' a corridor and '#' a
 * wall, and room '1' becomes index 0. Corridors are found by walking from room exits; links then
 * hold the cheapest way between two exits, either along a corridor or across a room. Rectangles
 * exclude their far bounds.
 */
#include "battle/stratum/floor_structure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <time.h>
#include <functional>
#include <string>
#include <vector>

#include "tests/battle/floor_map_fixture.h"
#include "vlib/log.h"

namespace {

using velkor::stratum::corridor_t;
using velkor::stratum::grid_no;

// Uses the monotonic clock so that a change of the system time cannot distort the measured
// duration.
double SecondsNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

grid_no Cell(int x, int z) { return velkor::battle::to_grid_no({x, z}); }

std::vector<corridor_t> AllCorridors(const velkor::stratum::floor_structure_t& floor) {
  std::vector<corridor_t> all;
  for (const auto& entry : floor.corridors) all.push_back(entry.second);
  return all;
}

class FloorStructureTest : public ::testing::Test {
 protected:
  battle_test::FloorMaps maps_;
};

TEST_F(FloorStructureTest, AStraightCorridorJoinsTwoRoomsBothWays) {
  auto floor = maps_.Build({
      "11.....22",
      "11#####22",
  });
  EXPECT_EQ(velkor::battle::current_grid_size().width, 9u);
  EXPECT_EQ(velkor::battle::current_grid_size().cell_count, 18u);
  ASSERT_EQ(floor->room_count, 2u);
  EXPECT_EQ(floor->rooms[0], (velkor::battle::grid_rect_t{0, 0, 2, 2}));
  EXPECT_EQ(floor->rooms[1], (velkor::battle::grid_rect_t{7, 0, 9, 2}));
  const std::vector<corridor_t> corridors = AllCorridors(*floor);
  ASSERT_EQ(corridors.size(), 1u);
  const corridor_t& c = corridors[0];
  EXPECT_EQ(c.room_a, 0);
  EXPECT_EQ(c.room_b, 1);
  EXPECT_EQ(c.exit_a, Cell(2, 0));
  EXPECT_EQ(c.exit_b, Cell(6, 0));
  EXPECT_EQ(c.path, (std::vector<grid_no>{Cell(2, 0), Cell(3, 0), Cell(4, 0), Cell(5, 0), Cell(6, 0)}));
  EXPECT_EQ(floor->corridors.begin()->first, 1ull << 32);
  const auto& there = floor->exit_links.at(Cell(2, 0)).at(Cell(6, 0));
  const auto& back = floor->exit_links.at(Cell(6, 0)).at(Cell(2, 0));
  // The cost counts corridor cells, both exits included: x 2 to 6 makes 5.
  EXPECT_EQ(there.cost, 5);
  EXPECT_EQ(back.cost, 5);
  // The link points at the cells stored in the corridor entry and holds no copy, so it is valid
  // only as long as that entry exists.
  EXPECT_EQ(there.cells, &floor->corridors.begin()->second.cells);
}

TEST_F(FloorStructureTest, ExitsOfOneRoomAreLinkedByManhattanDistance) {
  auto floor = maps_.Build({
      "########",
      "###111.#",
      "###111##",
      "##.111##",
  });
  // Exits are listed row by row from the top, so (6, 1) comes before (2, 3).
  ASSERT_THAT(floor->room_exits[0], ::testing::ElementsAre(Cell(6, 1), Cell(2, 3)));
  const auto& link = floor->exit_links.at(Cell(2, 3)).at(Cell(6, 1));
  // |6 - 2| + |1 - 3| = 6. A null cells pointer marks a link that crosses the room and has no
  // corridor behind it.
  EXPECT_EQ(link.cost, 6);
  EXPECT_EQ(link.cells, nullptr);
  EXPECT_EQ(floor->exit_links.at(Cell(6, 1)).at(Cell(2, 3)).cost, 6);
}

TEST_F(FloorStructureTest, ACorridorEndingNowhereIsADeadEndWithoutLinks) {
  auto floor = maps_.Build({
      "111...#",
      "111####",
  });
  const std::vector<corridor_t> corridors = AllCorridors(*floor);
  ASSERT_EQ(corridors.size(), 1u);
  EXPECT_EQ(corridors[0].room_a, 0);
  // -1 stands for no room at the far end; exit_b is then the last tile of the corridor.
  EXPECT_EQ(corridors[0].room_b, -1);
  EXPECT_EQ(corridors[0].exit_a, Cell(3, 0));
  EXPECT_EQ(corridors[0].exit_b, Cell(5, 0));
  // The room has a single exit, so there is no second one to link it with.
  EXPECT_TRUE(floor->exit_links.empty());
}

TEST_F(FloorStructureTest, ALoopBackIntoTheSameRoomIsStoredOnceInScanOrder) {
  auto floor = maps_.Build({
      "#....#",
      "#.##.#",
      "#1111#",
  });
  const std::vector<corridor_t> corridors = AllCorridors(*floor);
  ASSERT_EQ(corridors.size(), 1u);
  EXPECT_EQ(corridors[0].room_a, 0);
  EXPECT_EQ(corridors[0].room_b, 0);
  EXPECT_EQ(corridors[0].exit_a, Cell(1, 1));
  EXPECT_EQ(corridors[0].exit_b, Cell(4, 1));
  // Up from (1, 1), along the four tiles of the top row, and down to (4, 1): six cells, found from
  // both exits but stored once.
  EXPECT_EQ(corridors[0].cells.size(), 6u);
  // The in-room link replaces the longer corridor between the same two exits.
  const auto& link = floor->exit_links.at(Cell(1, 1)).at(Cell(4, 1));
  // Across the room the distance is |4 - 1| = 3, less than the corridor's 6.
  EXPECT_EQ(link.cost, 3);
  EXPECT_EQ(link.cells, nullptr);
}

TEST_F(FloorStructureTest, EveryRouteThroughABranchingCorridorIsRecorded) {
  auto floor = maps_.Build({
      "#.....#",
      "1.###.2",
      "#.....#",
  });
  // Two routes from the exits of room 1 to those of room 2: over the top and along the bottom,
  // each with its own exits.
  std::vector<corridor_t> between;
  for (const corridor_t& c : AllCorridors(*floor))
    if (c.room_a == 0 && c.room_b == 1) between.push_back(c);
  EXPECT_GE(between.size(), 2u);
  const auto& link = floor->exit_links.at(Cell(1, 1)).at(Cell(5, 1));
  // Exit (1, 1), the five tiles of the top row and exit (5, 1) make 7 cells; the bottom way is
  // equally long.
  EXPECT_EQ(link.cost, 7) << "the cheapest route wins";
}

TEST_F(FloorStructureTest, RoomNumbersOutsideTheRoomCountAreImpassable) {
  auto floor = maps_.Build({
      "11..x..22",
      "11#####22",
  });
  // With 'x' in the middle, each half of the corridor is a dead end of its own room.
  for (const corridor_t& c : AllCorridors(*floor)) EXPECT_EQ(c.room_b, -1) << "x blocks the corridor";
  EXPECT_FALSE(floor->is_walkable({4, 0}));
  // The tile keeps its drawn number, 9, though the floor has two rooms; it is the comparison with
  // the room count that makes it solid.
  EXPECT_EQ(floor->floor_cell_at({4, 0}).room, 9);
  EXPECT_EQ(floor->floor_cell_at({-1, 0}).kind, 1);
  EXPECT_EQ(floor->floor_cell_at({9, 0}).room, -1);
}

// Open and closed are not opposites: a room tile is neither, so code that needs walkable cells
// must not test for "not closed" alone when it means corridors.
TEST_F(FloorStructureTest, OpenCellsAreCorridorTilesAndClosedCellsAreWallsOrOffTheMap) {
  auto floor = maps_.Build({
      "11..x..22",
      "11#####22",
  });
  const struct {
    int x, z;
    bool open, closed;
    const char* what;
  } rows[] = {
      {2, 0, true, false, "a corridor tile"},
      {0, 0, false, false, "a room tile"},
      {4, 0, false, true, "a solid tile numbered past the room count"},
      {3, 1, false, true, "a wall"},
      {9, 0, false, true, "one past the width: the solid cell"},
      {-1, 0, false, true, "left of the map"},
      {0, 2, false, true, "below the map"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(floor->is_open_cell({row.x, row.z}), row.open) << row.what;
    EXPECT_EQ(floor->is_closed_cell({row.x, row.z}), row.closed) << row.what;
  }
}

TEST_F(FloorStructureTest, AnEmptyBuilderFails) {
  // The constructor calls the function it is given, and an empty std::function throws when called;
  // the exception passes through to the caller.
  EXPECT_THROW(velkor::stratum::floor_structure_t(velkor::battle::seed_block_t{}, maps_.draws, maps_.advancers,
                                                  velkor::stratum::floor_structure_t::configure_t()),
               std::bad_function_call);
}

TEST_F(FloorStructureTest, AnOpenAreaStopsAtTheStepBudgetWithOneLogLine) {
  // A 40 x 40 field of corridor tiles around one small room: the number of different walks through
  // open space grows explosively, which is what the step budget has to stop.
  std::vector<std::string> rows(40, std::string(40, '.'));
  rows[20].replace(18, 4, "1111");
  rows[21].replace(18, 4, "1111");
  const int saved_logging = loggingEnabled;
  // The log line is the evidence checked below, so logging is switched on for the build and
  // returned to its former value afterwards.
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  const double start = SecondsNow();
  auto floor = maps_.Build(rows);
  const double elapsed = SecondsNow() - start;
  const std::string log = testing::internal::GetCapturedStderr();
  loggingEnabled = saved_logging;
  EXPECT_TRUE(floor->walk_truncated);
  // Without the budget this walk takes about a minute; the bound leaves room for a loaded machine.
  EXPECT_LT(elapsed, 10.0);
  EXPECT_THAT(log, ::testing::HasSubstr("corridor walk stopped"));
  // First and last occurrence coincide, so the line appears once. The check before it is needed,
  // since a missing line would make both searches return npos and compare equal.
  EXPECT_EQ(log.find("corridor walk stopped"), log.rfind("corridor walk stopped"));
  EXPECT_FALSE(floor->corridors.empty()) << "what was found is kept";
}

}  // namespace
