// The ring order around a point, the free-cell searches over it on floors drawn by the tests,
// and the grid distances between points and unit areas.
#include "battle/core/placement/free_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "battle/core/system.h"
#include "battle/stratum/grid_distance.h"
#include "tests/battle/battle_system_fixture.h"

namespace {

using velkor::battle::grid_point_t;
using velkor::battle::kInvalidPoint;
using velkor::battle::ring_offset;

// Index 0 is the point itself, 1 to 8 are the first ring, 9 to 24 the second, and 25 opens the
// third. The first ring is ranked rather than walked: ahead, both sides, behind, then the
// diagonals. The second ring goes round from the cell straight ahead.
TEST(RingOrderTest, DirectionZeroWalksTheWorkedExample) {
  const std::vector<grid_point_t> expected = {
      {0, 0},  {0, -1}, {1, 0},  {-1, 0}, {0, 1},   {1, -1},  {-1, 1},  {-1, -1}, {1, 1},
      {0, -2}, {1, -2}, {2, -2}, {2, -1}, {2, 0},   {2, 1},   {2, 2},   {1, 2},   {0, 2},
      {-1, 2}, {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -3}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ring_offset(static_cast<int>(i), 0), expected[i]) << i;
}

// The table starts at index 1, hence the i + 1 below. For a diagonal direction the ranking turns
// over: the four diagonals come before the four straight neighbours.
TEST(RingOrderTest, DiagonalDirectionStartsOnTheDiagonal) {
  const std::vector<grid_point_t> expected = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ring_offset(static_cast<int>(i + 1), 1), expected[i]) << i;
  // The second ring starts at its own corner in the direction faced and walks on round from there.
  EXPECT_EQ(ring_offset(9, 1), (grid_point_t{2, -2}));
  EXPECT_EQ(ring_offset(10, 1), (grid_point_t{2, -1}));
}

TEST(RingOrderTest, EveryDirectionGivesTwoHundredDistinctCellsOfTheNearRingsFirst) {
  // Direction 8 is accepted besides the eight real ones. It is left out of the dir_step check and
  // compared with direction 0 instead.
  for (int d = 0; d <= 8; ++d) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 200; ++i) {
      const grid_point_t cell = ring_offset(i, d);
      ASSERT_NE(cell, kInvalidPoint) << d << " " << i;
      EXPECT_TRUE(seen.insert({cell.x, cell.z}).second) << d << " " << i;
      const int ring = std::max(std::abs(cell.x), std::abs(cell.z));
      // Ring r ends just before index (2r + 1) squared, which gives the bounds 9, 25, 49, 81, 121
      // and 169. Index 199 therefore still lies in ring 7.
      EXPECT_EQ(ring, i == 0 ? 0 : i < 9 ? 1 : i < 25 ? 2 : i < 49 ? 3 : i < 81 ? 4 : i < 121 ? 5 : i < 169 ? 6 : 7);
    }
    if (d < 8) {
      EXPECT_EQ(ring_offset(1, d), velkor::battle::dir_step(static_cast<std::uint32_t>(d))) << d;
    }
  }
  EXPECT_EQ(ring_offset(5, 8), ring_offset(5, 0));
  // A direction outside 0 to 8 is refused even for index 0, whose offset would not depend on the
  // direction.
  for (int i : {0, 1, 9, 199}) {
    EXPECT_EQ(ring_offset(i, 9), kInvalidPoint) << i;
    EXPECT_EQ(ring_offset(i, -1), kInvalidPoint) << i;
  }
}

class FreeCellTest : public battle_test::BattleSystemTest {
 protected:
  // Needs a started battle, because the current system is read at the time of the call. The other
  // fields keep their defaults.
  velkor::battle::placement_query_t Query() {
    velkor::battle::placement_query_t query;
    query.system = velkor::battle::current_system();
    return query;
  }
};

TEST_F(FreeCellTest, AroundTakesTheOriginWhenFreeElseTheRingOrder) {
  StartBattle();
  LoadFloor({
      "11111",
      "11#11",
      "1###1",
      "11111",
  });
  const auto query = Query();
  auto at = velkor::battle::find_free_grid_around({0, 0}, 0, query);
  EXPECT_TRUE(at.found);
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(0, 0));
  at = velkor::battle::find_free_grid_around({2, 2}, 0, query);
  EXPECT_TRUE(at.found);
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(2, 3)) << "index 4 (behind): ahead and both sides are walls";
  at = velkor::battle::find_free_grid_near({0, 0}, 2, query, 1);
  EXPECT_TRUE(at.found);
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(1, 0)) << "start index 1 skips the free origin";
}

TEST_F(FreeCellTest, ThePreferredPointRuleCoversTheFirstRingOnly) {
  StartBattle();
  LoadFloor({
      "1111111",
      "1111111",
      "1111111",
      "1111111",
      "1111111",
  });
  const auto query = Query();
  // (3, 1) at index 1 is free too and would win by ring order alone. The preferred point (3, 4)
  // makes the search take (3, 3) at index 4.
  auto at = velkor::battle::find_free_grid_near({3, 2}, 0, query, 1, grid_point_t{3, 4});
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(3, 3)) << "the nearest of the first ring";
  // Start index 2 leaves out (3, 1). Of the rest, (4, 1) and its mirror cell (2, 1) are equally
  // near to (3, 0), and the one with the lower index wins.
  at = velkor::battle::find_free_grid_near({3, 2}, 0, query, 2, grid_point_t{3, 0});
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(4, 1)) << "index 5 before index 6 on a tie";
  at = velkor::battle::find_free_grid_near({3, 2}, 0, query, 9, grid_point_t{3, 4});
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(3, 0)) << "from index 9 no preference";
}

TEST_F(FreeCellTest, AFullFirstRingGoesOnInRingOrderAndNothingFreeGivesTheOrigin) {
  StartBattle();
  LoadFloor({
      "11111",
      "1###1",
      "1#.#1",
      "1###1",
      "11111",
  });
  const auto query = Query();
  // The centre is free, but start index 1 passes over it, and the eight cells around it are walls.
  auto at = velkor::battle::find_free_grid_near({2, 2}, 0, query, 1, grid_point_t{4, 4});
  EXPECT_TRUE(at.found);
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(2, 0)) << "index 9, however far from the preferred point";

  // The single free cell is the origin, which start index 1 skips. The result still carries the
  // origin's coordinates, so a caller has to test found before using them.
  LoadFloor({"1#", "##"});
  at = velkor::battle::find_free_grid_near({0, 0}, 0, query, 1);
  EXPECT_FALSE(at.found);
  EXPECT_EQ(std::make_pair(at.x, at.z), std::make_pair(0, 0));
}

TEST(GridDistanceTest, AreasAreMeasuredAtTheirCorners) {
  using velkor::battle::grid_rect_t;
  // The far edges are exclusive: this area covers cells 0 to 4, with corner cells such as (4, 0)
  // and (4, 4). Cell (5, 2) touches the side at (4, 2), yet its distance to the nearest corner is
  // max(1, 2) = 2.
  const grid_rect_t five{0, 0, 5, 5};
  EXPECT_EQ(velkor::battle::area_distance(five, {5, 2, 6, 3}), 2) << "beside the middle of a side";
  EXPECT_EQ(velkor::battle::area_distance({5, 2, 6, 3}, five), 2);
  EXPECT_EQ(velkor::battle::area_distance({0, 0, 1, 1}, {3, 1, 4, 2}), 3);
  EXPECT_EQ(velkor::battle::area_manhattan_distance({0, 0, 1, 1}, {3, 1, 4, 2}), 4);
  EXPECT_EQ(velkor::battle::area_distance(five, {7, 7, 9, 9}), 3);
  EXPECT_EQ(velkor::battle::area_manhattan_distance(five, {7, 7, 9, 9}), 6);
  EXPECT_EQ(velkor::battle::chebyshev_distance({2, 2}, five), 2) << "the middle is far from every corner";
  EXPECT_EQ(velkor::battle::point_distance({1, -3}, {4, 1}), 4);
  EXPECT_EQ(velkor::battle::point_distance(kInvalidPoint, {INT32_MAX, 0}), INT32_MAX);
}

// The low bound belongs to the range and the high bound does not, so 5 in 0 to 5 becomes 0. The
// last case tests the extremes: INT32_MIN divided by INT32_MAX leaves the remainder -1, which
// wraps to INT32_MAX - 1.
TEST(GridDistanceTest, WrapIntoRange) {
  struct Case {
    int value, low, high, expected;
  } cases[] = {{-1, 0, 5, 4}, {5, 0, 5, 0}, {-5, 0, 5, 0}, {-6, 0, 5, 4}, {12, 10, 13, 12}, {9, 10, 13, 12},
               {INT32_MIN, 0, INT32_MAX, INT32_MAX - 1}};
  for (const Case& c : cases)
    EXPECT_EQ(velkor::battle::wrap_into_range(c.value, c.low, c.high), c.expected) << c.value << " " << c.low;
}

}  // namespace
