// Candidate cells for placing things without a position and the choice among them, on floors
// drawn by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/random/random_draws.h"

namespace {

using velkor::Xorshift::xorshift_t;
using velkor::battle::grid_point_t;
using velkor::battle::kInvalidPoint;
using velkor::battle::place_cells_t;
using velkor::battle::system_t;
using velkor::stratum::grid_no;
namespace unit = velkor::battle::unit;

// SetUp writes only this id to the unit table, because PlacePlayer looks its record up there.
// PlaceUnit is handed its record directly, so the other ids in these tests need no table row.
constexpr std::int32_t kPlayerRace = 0x21000001;

// Starts from the shared UnitInfo defaults and changes only what the choice of a place depends on.
// The kind decides whether a placement is balanced against units (1) or against lying objects (3),
// and a nonzero flag_c narrows the draw of a missing direction to 3 or 5.
velkor::info::unitinf_t Record(std::int32_t id, std::int32_t kind, std::uint8_t flag_c = 0) {
  auto record = battle_test::UnitInfo(id);
  record.kind = kind;
  // The flag is written by its byte offset in the record, so a change to the layout of unitinf_t
  // has to be followed here.
  reinterpret_cast<std::uint8_t*>(&record)[0x49] = flag_c;
  return record;
}

// A room of width × height cells filling the grid, no exits.
std::vector<std::string> Room(int width, int height) { return std::vector<std::string>(height, std::string(width, '1')); }

// Both tables are written before the battle starts. Each test then loads its own floor, which
// PointOf and CellOf need because they read the width from the loaded structure.
class PlaceCellsTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    system_ = &StartBattle();
  }
  // Puts the player straight into the unit map, without the checks and view commands of a regular
  // placement. The serial comes from the battle's own counter, so it cannot collide with those
  // handed out by PlaceUnit and Lay.
  std::shared_ptr<unit::player_unit_t> PlacePlayer(grid_point_t cell) {
    unit::object_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(*system_->next_serial);
    args.info = velkor::info::find_unitinf(kPlayerRace);
    args.cell = cell;
    args.type = 1;
    auto player = std::make_shared<unit::player_unit_t>(args);
    system_->units[player->serial] = player;
    return player;
  }
  std::shared_ptr<battle_test::TestUnit> PlaceUnit(grid_point_t cell, const velkor::info::unitinf_t& info) {
    auto made = battle_test::MakeUnit(system_, info, cell, *system_->next_serial);
    system_->units[made->serial] = made;
    return made;
  }
  // A lying object goes into the separate list of lowers, not into the unit map. That is why the
  // balancing test can fill a room with objects without raising its count of units.
  void Lay(grid_point_t cell) {
    unit::object_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(*system_->next_serial);
    args.cell = cell;
    system_->lowers.add(std::make_shared<unit::lower_t>(args));
  }
  // Cells are numbered row by row, so the remainder by the width is x and the quotient is z. On a
  // floor 9 cells wide, cell 21 is (3, 2).
  grid_point_t PointOf(grid_no cell) const {
    const std::uint32_t width = system_->stratum->structure->width;
    return {static_cast<int>(static_cast<std::uint32_t>(cell) % width), static_cast<int>(static_cast<std::uint32_t>(cell) / width)};
  }
  // The inverse of PointOf, valid only for an x inside the floor. With a width of 5, the point (5,
  // 0) gives 5, which is also the number of (0, 1).
  grid_no CellOf(grid_point_t point) const {
    return static_cast<grid_no>(point.x + point.z * static_cast<int>(system_->stratum->structure->width));
  }

  system_t* system_ = nullptr;
  velkor::info::unitinf_t unit_record_ = Record(0x21000010, 1);
  velkor::info::unitinf_t small_ = battle_test::UnitInfo(0x21000011);
  // Two cells a side, so at the right edge half of its area hangs over the floor.
  velkor::info::unitinf_t wide_ = battle_test::UnitInfo(0x21000012, 2);
};

// The first room has 12 cells and loses 3 to the exit, and the 9 left are fewer than ten, so the
// list comes back empty. The second has 14, and the 11 left are all returned.
TEST_F(PlaceCellsTest, FewerThanTenCellsOutsideTheExitBlocksGiveNoCandidates) {
  struct Case {
    std::vector<std::string> rows;
    std::size_t expected;
  };
  // The exit under the room blocks the three room cells above it.
  const Case cases[] = {
      {{"########", "#111111#", "#111111#", "####.###"}, 0},
      {{"#########", "#1111111#", "#1111111#", "####.####"}, 11},
  };
  for (const Case& c : cases) {
    LoadFloor(c.rows);
    // Taken before the collection, so the comparison at the end of the loop covers both the direct
    // call and the one made inside choose_place_in_rooms.
    const std::uint64_t before = system_->rng_locate.state();
    const place_cells_t cells = system_->collect_place_cells(1, false, false, true);
    EXPECT_EQ(cells.size(), c.expected) << c.rows[1];
    for (grid_no cell : cells) {
      const grid_point_t at = PointOf(cell);
      EXPECT_FALSE(at.z == 2 && at.x >= 3 && at.x <= 5) << "the exit's block is excluded";
    }
    grid_point_t point = kInvalidPoint;
    // A valid direction is given so that no direction has to be drawn, which would step the same
    // generator and spoil the comparison of states.
    std::int32_t dir = 4;
    EXPECT_EQ(system_->choose_place_in_rooms(unit_record_, point, dir, 1, false, 0.0), c.expected != 0);
    if (c.expected == 0) {
      EXPECT_EQ(point, kInvalidPoint) << "the point is left unchanged";
      EXPECT_EQ(system_->rng_locate.state(), before) << "an empty list takes no step";
    }
    system_->stratum->structure.reset();
  }
}

// A radius r removes the square of cells up to r steps away, diagonals included, and r shrinks
// from the requested 3 until ten cells remain. In the 7x8 room radius 3 would take 49 of 56 cells
// and leave 7, so radius 2 is used and 31 remain. In the 2x5 room even radius 0 leaves only 9 of
// 10 cells, so there are no candidates.
TEST_F(PlaceCellsTest, RadiusKeepsTheLargestDistanceFromThePlayerThatLeavesTenCells) {
  struct Case {
    int width;
    int height;
    grid_point_t player;
    std::size_t expected;
    int kept;  // every candidate lies farther than this from the player's cell
  };
  const Case cases[] = {
      {12, 12, {5, 5}, 144 - 49, 3},
      {7, 8, {3, 3}, 56 - 25, 2},
      {5, 6, {2, 2}, 30 - 9, 1},
      {4, 4, {1, 1}, 16 - 1, 0},
      {2, 5, {0, 0}, 0, -1},
  };
  for (const Case& c : cases) {
    LoadFloor(Room(c.width, c.height));
    auto player = PlacePlayer(c.player);
    const place_cells_t cells = system_->collect_place_cells(3, false, false, false);
    EXPECT_EQ(cells.size(), c.expected) << c.width << "x" << c.height;
    // The distance is the larger of the two coordinate differences, matching the square that is
    // cut out. The start value only has to exceed every distance on these small floors.
    int nearest = 1000;
    for (grid_no cell : cells) {
      const grid_point_t at = PointOf(cell);
      nearest = std::min(nearest, std::max(std::abs(at.x - c.player.x), std::abs(at.z - c.player.z)));
    }
    if (c.expected != 0) {
      // The nearest candidate must lie exactly one step outside the radius. A larger value would
      // mean that too much was cut away. The case without candidates has no nearest cell and is
      // skipped.
      EXPECT_EQ(nearest, c.kept + 1) << c.width << "x" << c.height;
    }
    // The player is removed from the map and from the cache, so that the next case measures only
    // from its own player.
    system_->units.clear();
    system_->player_cache.reset();
    system_->stratum->structure.reset();
  }
}

// The corridor column x = 6 separates two rooms of 12 cells. Its exit blocks remove columns 5 and
// 7, leaving 10 cells in each room, which is just enough for one room alone to still give
// candidates.
TEST_F(PlaceCellsTest, ThePlayersRoomIsExcludedAndACorridorStandsForTheFirstRoom) {
  LoadFloor({
      "111111.222222",
      "111111.222222",
  });
  const auto rooms_of = [&](const place_cells_t& cells) {
    std::set<int> rooms;
    for (grid_no cell : cells) rooms.insert(PointOf(cell).x < 6 ? 1 : 2);
    return rooms;
  };
  EXPECT_EQ(rooms_of(system_->collect_place_cells(0, true, false, true)), (std::set<int>{2}))
      << "no player: room 0 is excluded";
  // The player stands in the corridor and so belongs to no room. The first room is excluded in its
  // place, the same result as without a player.
  auto player = PlacePlayer({6, 0});
  const place_cells_t from_corridor = system_->collect_place_cells(0, true, false, true);
  EXPECT_EQ(from_corridor.size(), 10u) << "the exit blocks take one column of each room";
  EXPECT_EQ(rooms_of(from_corridor), (std::set<int>{2}));
  // Only the area is moved, to (8, 1) in the second room, and the exclusion follows it. The last
  // call passes false for the exclusion, and both rooms come back with the player still there.
  player->area = {8, 1, 9, 2};
  EXPECT_EQ(rooms_of(system_->collect_place_cells(0, true, false, true)), (std::set<int>{1}));
  EXPECT_EQ(rooms_of(system_->collect_place_cells(0, false, false, true)), (std::set<int>{1, 2}));
}

// The shuffle of 144 cells draws from a copy of the generator, while the battle's own generator
// advances by a single step. How far the later draws are shifted therefore does not depend on the
// number of candidates.
TEST_F(PlaceCellsTest, OneCollectionStepsTheLocatingGeneratorOnceAndShufflesWithTheStateBefore) {
  LoadFloor(Room(12, 12));
  const std::uint64_t before = system_->rng_locate.state();
  const place_cells_t first = system_->collect_place_cells(0, false, false, false);

  xorshift_t<64> stepped(before);
  stepped.next();
  EXPECT_EQ(system_->rng_locate.state(), stepped.state());

  // Without a player, units or exits the list before the shuffle is every cell in ascending order.
  // The shuffle has to start from that same order to give an equal result.
  place_cells_t expected(144);
  for (int i = 0; i < 144; ++i) expected[static_cast<std::size_t>(i)] = static_cast<grid_no>(i);
  xorshift_t<64> copy(before);
  velkor::shuffle_forward(expected.begin(), expected.end(), copy);
  EXPECT_EQ(first, expected);

  const place_cells_t second = system_->collect_place_cells(0, false, false, false);
  // The single step between the two collections is enough to change the order, while the set of
  // cells stays the same.
  EXPECT_NE(first, second);
  EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), second.begin(), second.end()));
}

// The collection moves occupied cells to the front and choose_place walks the list from its back,
// so the occupied ones are reached last.
TEST_F(PlaceCellsTest, OccupiedCellsComeFirstAndFreeCellsAreTriedFirst) {
  LoadFloor(Room(5, 4));
  PlaceUnit({1, 1}, small_);
  PlaceUnit({3, 2}, small_);
  // Its area reaches past the right edge: the cell there is no cell of the next row.
  PlaceUnit({4, 0}, wide_);
  const place_cells_t cells = system_->collect_place_cells(0, false, false, false);
  ASSERT_EQ(cells.size(), 20u);
  // The wide unit at (4, 0) adds only (4, 0) and (4, 1). Its other column, x = 5, is off the floor
  // and must not be numbered as (0, 1) and (0, 2).
  const std::set<grid_no> occupied{CellOf({1, 1}), CellOf({3, 2}), CellOf({4, 0}), CellOf({4, 1})};
  EXPECT_EQ(std::set<grid_no>(cells.begin(), cells.begin() + 4), occupied);
  EXPECT_EQ(std::count(cells.begin() + 4, cells.end(), CellOf({0, 1})), 1) << "(5, 0) is not (0, 1)";

  grid_point_t point = kInvalidPoint;
  std::int32_t dir = 2;
  ASSERT_TRUE(system_->choose_place(unit_record_, point, dir, cells, 0.0));
  EXPECT_EQ(point, PointOf(cells.back()));
  EXPECT_EQ(dir, 2);

  // Only occupied cells: a unit finds none, the walk ends with the point unchanged.
  const place_cells_t only_occupied(cells.begin(), cells.begin() + 4);
  point = kInvalidPoint;
  EXPECT_FALSE(system_->choose_place(unit_record_, point, dir, only_occupied, 0.0));
  EXPECT_EQ(point, kInvalidPoint);
}

// With a point given, the empty candidate list does not matter and the unit standing there does
// not block. Direction 8 lies outside 0 to 7 and counts as missing.
TEST_F(PlaceCellsTest, AGivenPointIsKeptEvenOnABlockedCellAndAMissingDirectionIsDrawn) {
  LoadFloor(Room(4, 4));
  PlaceUnit({1, 1}, small_);
  const std::uint64_t before = system_->rng_locate.state();
  grid_point_t point{1, 1};
  std::int32_t dir = 8;
  EXPECT_TRUE(system_->choose_place(unit_record_, point, dir, {}, 0.0));
  EXPECT_EQ(point, (grid_point_t{1, 1}));
  // Repeating the draw on a copy of the earlier state checks the value, and comparing the states
  // afterwards shows that nothing else was drawn.
  xorshift_t<64> copy(before);
  EXPECT_EQ(dir, velkor::draw_uniform_int_from(copy, 0, 7));
  EXPECT_EQ(system_->rng_locate.state(), copy.state());

  // 7 is the highest valid direction, so it is kept and the generator stays where it was.
  dir = 7;
  EXPECT_TRUE(system_->choose_place(unit_record_, point, dir, {}, 0.0));
  EXPECT_EQ(dir, 7);
  EXPECT_EQ(system_->rng_locate.state(), copy.state());
}

TEST_F(PlaceCellsTest, RoomBalancingSendsUnitsAndObjectsToTheLeastFilledRoomOnlyFromThreeRooms) {
  LoadFloor({
      "1111#2222#3333",
      "1111#2222#3333",
      "1111#2222#3333",
  });
  // Rooms 1, 2 and 3 now hold 1, 1 and 0 units and 0, 1 and 1 lying objects. The emptiest room is
  // therefore room 3 for a unit and room 1 for an object, which shows that the two are counted
  // apart.
  PlaceUnit({0, 0}, small_);
  PlaceUnit({5, 1}, small_);
  Lay({6, 0});
  Lay({11, 2});
  const auto object_record = Record(0x21000020, 3);
  // Every round collects a newly shuffled list, so the right room cannot be the result of one
  // lucky order.
  for (int round = 0; round < 6; ++round) {
    const place_cells_t cells = system_->collect_place_cells(0, false, false, true);
    grid_point_t point = kInvalidPoint;
    std::int32_t dir = 4;
    ASSERT_TRUE(system_->choose_place(unit_record_, point, dir, cells, 1.0));
    EXPECT_GE(point.x, 10) << "a unit goes to room 3";
    point = kInvalidPoint;
    ASSERT_TRUE(system_->choose_place(object_record, point, dir, cells, 1.0));
    EXPECT_LT(point.x, 4) << "an object goes to room 1";
  }

  // The chance is tested with a generator of its own, apart from the one that shuffles cells and
  // draws directions.
  const std::uint64_t reloc = system_->rng_reloc.state();
  const place_cells_t cells = system_->collect_place_cells(0, false, false, true);
  grid_point_t point = kInvalidPoint;
  std::int32_t dir = 4;
  ASSERT_TRUE(system_->choose_place(unit_record_, point, dir, cells, 0.5));
  EXPECT_NE(system_->rng_reloc.state(), reloc) << "three rooms: the chance is tested";

  system_->stratum->structure.reset();
  LoadFloor({
      "1111#2222",
      "1111#2222",
      "1111#2222",
  });
  // With two rooms even a chance of 1.0 must leave this generator untouched.
  const std::uint64_t two_rooms = system_->rng_reloc.state();
  for (double chance : {0.5, 1.0}) {
    point = kInvalidPoint;
    ASSERT_TRUE(system_->choose_place(unit_record_, point, dir, system_->collect_place_cells(0, false, false, true), chance));
  }
  EXPECT_EQ(system_->rng_reloc.state(), two_rooms) << "two rooms: never tested";
}

// The point is given, so the direction is the only thing drawn. With the flag set, the lowest bit
// of one draw picks 3 when even and 5 when odd. Otherwise the direction is uniform from 0 to 7.
TEST_F(PlaceCellsTest, RoomPlacementDrawsAMissingDirectionByTheRecordsFlag) {
  LoadFloor(Room(4, 4));
  for (std::uint8_t flag : {0, 1}) {
    for (int i = 0; i < 4; ++i) {
      const auto record = Record(0x21000030, 1, flag);
      // Read again in every round, because the previous round's draw has moved the generator on.
      const std::uint64_t before = system_->rng_locate.state();
      grid_point_t point{2, 2};
      std::int32_t dir = 9;
      EXPECT_TRUE(system_->choose_place_in_rooms(record, point, dir, 1, false, 0.0));
      xorshift_t<64> copy(before);
      const std::int32_t expected =
          flag ? ((copy.next() & 1) == 0 ? 3 : 5) : velkor::draw_uniform_int_from(copy, 0, 7);
      EXPECT_EQ(dir, expected) << int{flag};
      EXPECT_EQ(system_->rng_locate.state(), copy.state()) << "a given point collects nothing";
    }
  }
}

}  // namespace
