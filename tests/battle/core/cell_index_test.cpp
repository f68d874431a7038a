/*
 * Tests an index that keeps shared objects ordered by grid cell and answers queries by cell,
 * rectangle and cell list. On the 10 by 8 grid used here a cell number is z * 10 + x, so (2, 3) is
 * cell 32. The index does not watch its objects: code that moves one has to touch the index, which
 * changes its version, before queries see the new place.
 */
#include "battle/core/cell_index.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/unit/object.h"
#include "tests/battle/grid_fixture.h"

namespace {

using velkor::battle::cell_index_t;
using velkor::battle::unit::lower_t;

velkor::stratum::grid_no Cell(int n) { return static_cast<velkor::stratum::grid_no>(n); }

class CellIndexTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so guard_ already exists when the grid size changes.
  CellIndexTest() { velkor::battle::set_grid_size(10, 8); }

  std::shared_ptr<lower_t> Lower(int x, int z) {
    velkor::battle::unit::object_args_t args;
    args.serial = velkor::battle::unit::take_serial(counter_);
    args.cell = {x, z};
    return std::make_shared<lower_t>(args);
  }
  // The index is given a second pointer to the object, so the test can still move or compare the
  // one returned.
  std::shared_ptr<lower_t> Add(int x, int z) {
    auto object = Lower(x, z);
    auto copy = object;
    EXPECT_TRUE(index_.add(std::move(copy)));
    return object;
  }
  static bool Any(const lower_t&) { return true; }

  battle_test::GridSizeGuard guard_;
  std::int32_t counter_ = 1;
  cell_index_t index_;
};

TEST_F(CellIndexTest, EmptyPointersAreRefusedAndTheVersionSkipsZero) {
  EXPECT_FALSE(index_.add(nullptr));
  EXPECT_EQ(index_.version, 0);
  // A plain increment from -1 would give 0, so touch goes on to 1.
  index_.version = -1;
  index_.touch();
  EXPECT_EQ(index_.version, 1);
  index_.version = 0x7FFFFFFF;
  index_.touch();
  EXPECT_EQ(index_.version, static_cast<std::int32_t>(0x80000000u)) << "wraps without overflow";
}

TEST_F(CellIndexTest, MovedObjectsAreFoundAtTheirNewCellOnlyAfterATouch) {
  auto object = Add(2, 3);
  EXPECT_TRUE(index_.any_at(Cell(32), Any));
  object->point = {4, 3};
  EXPECT_TRUE(index_.any_at(Cell(32), Any)) << "without a touch the index is stale";
  EXPECT_FALSE(index_.any_at(Cell(34), Any));
  index_.touch();
  EXPECT_TRUE(index_.any_at(Cell(34), Any));
  EXPECT_FALSE(index_.any_at(Cell(32), Any));
}

TEST_F(CellIndexTest, ObjectsOutsideTheGridAnswerForCellMinusOne) {
  Add(3, 3);
  Add(-1, 2);
  // By plain arithmetic (12, 0) would be cell 12, which belongs to (2, 1); being past the width of
  // 10 it gets -1 instead.
  Add(12, 0);
  EXPECT_EQ(index_.objects_at(velkor::stratum::outside_grid).size(), 2u);
  EXPECT_EQ(index_.entries.back().cell, -1) << "-1 sorts last";
  // The area's one cell, (-1, 2), maps to -1, and that also brings in the object at (12, 0).
  EXPECT_EQ(index_.collect_in_area({-1, 2, 0, 3}).size(), 2u) << "a one-cell area outside the grid";
}

TEST_F(CellIndexTest, RectangleQueriesVisitEachCellAndListEachObjectOnce) {
  auto a = Add(1, 1);
  auto b = Add(2, 1);
  auto c = Add(2, 2);
  Add(7, 7);
  // The far edges are exclusive: x from 3 to 3 holds no column, while {2, 2, 3, 3} below is
  // exactly cell 22.
  EXPECT_FALSE(index_.any_in_rect({3, 3, 3, 5})) << "an empty rectangle";
  EXPECT_FALSE(index_.any_in_rect({5, 5, 4, 6}));
  EXPECT_TRUE(index_.any_in_rect({2, 2, 3, 3}));
  const auto found = index_.collect_in_area({1, 1, 3, 3});
  EXPECT_EQ(found.size(), 3u);
  const auto except = index_.collect_in_area_except({1, 1, 3, 3}, [&](const lower_t& o) { return o.serial == b->serial; });
  EXPECT_EQ(except.size(), 2u);
  // A predicate that returns false keeps the search going, so the counter shows how many objects
  // were offered.
  int offered = 0;
  EXPECT_FALSE(index_.any_in_area({1, 1, 3, 3}, [&](const lower_t&) {
    ++offered;
    return false;
  }));
  EXPECT_EQ(offered, 3);
  EXPECT_TRUE(index_.any_in_cells({velkor::battle::to_grid_no({2, 2})}, Any));
  // Cell 11 is named twice, yet its object is listed once.
  EXPECT_EQ(index_.collect_in_cells({Cell(11), Cell(12), Cell(11)}, 3).size(), 2u);
  (void)a;
  (void)c;
}

TEST_F(CellIndexTest, ErasingBySerialKeepsTheOrderAndReportsTheCount) {
  auto a = Add(1, 1);
  auto b = Add(5, 1);
  Add(3, 1);
  index_.refresh();
  EXPECT_EQ(index_.erase_serial(0x2000FFFF), 0);
  // Read after the refresh, so that only the successful erase lies between the two readings.
  const std::int32_t version = index_.version;
  EXPECT_EQ(index_.erase_serial(b->serial), 1);
  EXPECT_EQ(index_.version, version);
  ASSERT_EQ(index_.entries.size(), 2u);
  EXPECT_EQ(index_.entries[0].object, a);
  // The cells were 11, 13 and 15; without b at 15, the object at (3, 1) follows a.
  EXPECT_EQ(index_.entries[1].cell, 13);
}

}  // namespace
