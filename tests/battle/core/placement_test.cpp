// The battle system's placement test, the free-cell search around a unit and the re-binding of
// hugs after a restore, on floors drawn by the tests.
#include <gtest/gtest.h>

#include "battle/core/system.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

using battle_test::BattleSystemTest;
using battle_test::MakeUnit;
using battle_test::UnitInfo;
using velkor::battle::system_t;

// The battle is started by each test and not by a SetUp, since one of them has to write the unit
// table first. The helpers look up the current battle, so they may only be called after
// StartBattle.
class PlacementTest : public BattleSystemTest {
 protected:
  std::shared_ptr<battle_test::TestUnit> Place(const velkor::info::unitinf_t& info, velkor::battle::grid_point_t cell) {
    system_t& system = *velkor::battle::current_system();
    auto unit = MakeUnit(&system, info, cell, *system.next_serial);
    system.units[unit->serial] = unit;
    return unit;
  }
  // The object joins the list of lowers, which can_enter treats apart from the units and which its
  // filter argument applies to.
  void Lay(velkor::battle::grid_point_t cell) {
    system_t& system = *velkor::battle::current_system();
    velkor::battle::unit::object_args_t args;
    args.owner = &system;
    args.serial = velkor::battle::unit::take_serial(*system.next_serial);
    args.cell = cell;
    system.lowers.add(std::make_shared<velkor::battle::unit::lower_t>(args));
  }

  velkor::info::unitinf_t plain_ = UnitInfo(0x21000001);
  // Differs from plain_ by the flag 0x02, which makes it block in modes where an ordinary unit
  // lets a placement through.
  velkor::info::unitinf_t fixed_ = UnitInfo(0x21000002, 1, 50.0f, 0x02);
};

// The arguments of can_enter are the corner cell, the id of the unit entering, the side of its
// area, the mode and the doorway rule. From (4, 0) a side of 2 covers x 4 to 5 and z 0 to 1, which
// includes the wall at (5, 1). A side of 0 covers nothing and passes.
TEST_F(PlacementTest, TheFloorDecidesForEveryModeAndUnitsByMode) {
  system_t& system = StartBattle();
  LoadFloor({
      "1111..",
      "1111.#",
      "1111..",
  });
  EXPECT_TRUE(system.can_enter({0, 0}, 0, 2, 0, false));
  EXPECT_FALSE(system.can_enter({4, 0}, 0, 2, 0, false)) << "a wall under the area";
  EXPECT_FALSE(system.can_enter({6, 2}, 0, 1, 2, false)) << "nor outside the floor";
  EXPECT_TRUE(system.can_enter({2, 2}, 0, 0, 1, false)) << "an empty area";
  // (1, 1) is the far corner of the 2x2 area at (0, 0), so the whole area has to be tested and not
  // just its first cell.
  Place(plain_, {1, 1});
  EXPECT_FALSE(system.can_enter({0, 0}, 0, 2, 1, false)) << "mode 1: any unit blocks";
  EXPECT_TRUE(system.can_enter({0, 0}, 0, 2, 0, false)) << "mode 0: only the floor";
  EXPECT_TRUE(system.can_enter({0, 0}, 0, 2, 4, false)) << "modes 3 to 12: ordinary units do not block";
  Place(fixed_, {3, 0});
  EXPECT_FALSE(system.can_enter({3, 0}, 0, 1, 4, false)) << "but fixed objects do";
  Lay({2, 2});
  EXPECT_FALSE(system.can_enter({2, 2}, 0, 1, 3, false)) << "and lying objects";
  // The filter returns false for an object that should not block. Mode 13 on the next line passes
  // over the same object without any filter.
  EXPECT_TRUE(system.can_enter({2, 2}, 0, 1, 3, false, [](const velkor::battle::unit::lower_t&) { return false; }))
      << "unless the filter lets them pass";
  EXPECT_TRUE(system.can_enter({2, 2}, 0, 1, 13, false));
}

TEST_F(PlacementTest, FixedObjectsLetPassingKindsThroughInModeOne) {
  // The flag 0x80 is found through the entering unit's id, so the record has to be in the table
  // before the battle starts. Id 0x21000001 has no row there and stays blocked by the same fixed
  // object.
  Write<velkor::info::unitinf_t>("btUnit", {UnitInfo(0x21000009, 1, 50.0f, 0, 0x80)});
  system_t& system = StartBattle();
  LoadFloor({"1111"});
  Place(fixed_, {1, 0});
  EXPECT_FALSE(system.can_enter({1, 0}, 0x21000001, 1, 1, false));
  EXPECT_TRUE(system.can_enter({1, 0}, 0x21000009, 1, 1, false));
}

// The room has two mouths, at (6, 1) and (3, 3). With the rule on, the corridor cell (6, 1) and
// the room cells next to the mouths, (5, 1) and (3, 2), are refused. (4, 1) touches both of those
// room cells and is still allowed, because it is two steps from either mouth.
TEST_F(PlacementTest, TheDoorwayRuleKeepsPlacementsOffDoorsAndCorridorMouths) {
  system_t& system = StartBattle();
  LoadFloor({
      "#11111#",
      "#11111.",
      "#11111#",
      "###.###",
  });
  // The same cell passes with the rule off, so the refusal below comes from the doorway rule and
  // not from the floor.
  EXPECT_TRUE(system.can_enter({6, 1}, 0, 1, 0, false));
  EXPECT_FALSE(system.can_enter({6, 1}, 0, 1, 0, true)) << "a corridor cell beside the room";
  EXPECT_FALSE(system.can_enter({5, 1}, 0, 1, 0, true)) << "next to a doorway";
  EXPECT_FALSE(system.can_enter({3, 2}, 0, 1, 0, true));
  EXPECT_TRUE(system.can_enter({1, 0}, 0, 1, 0, true));
  EXPECT_TRUE(system.can_enter({4, 1}, 0, 1, 0, true)) << "two steps from the doorway";
}

TEST_F(PlacementTest, TheFreeCellSearchGivesUpAfterEightRings) {
  StartBattle();
  std::vector<std::string> rows(21, std::string(21, '#'));
  rows[10][10] = '1';
  // The only other open cell is ten rings away from the unit, beyond the eight that are searched.
  // The failed search hands back the unit's own cell.
  rows[0][20] = '.';
  LoadFloor(rows);
  auto unit = Place(plain_, {10, 10});
  const velkor::battle::unit::mover_t mover{1, 0, 0, false};
  auto result = velkor::battle::unit::find_free_cell(mover, *unit, {15, 10});
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.point, (velkor::battle::grid_point_t{10, 10}));
  // This cell is in ring 8 and only 3 steps from the target, while (10, 3) is in ring 7 and
  // farther from it. The ring decides first, and the distance to the target only ranks cells
  // within one ring.
  rows[10][18] = '.';
  rows[3][10] = '.';
  LoadFloor(rows);
  result = velkor::battle::unit::find_free_cell(mover, *unit, {15, 10});
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.point, (velkor::battle::grid_point_t{10, 3})) << "ring 7 comes before ring 8";
  // Both new cells are in the first ring. For the target (15, 10) the cell in the same row wins,
  // and when the target is itself one of them, it is the one chosen.
  rows[10][11] = '.';
  rows[9][11] = '.';
  LoadFloor(rows);
  result = velkor::battle::unit::find_free_cell(mover, *unit, {15, 10});
  EXPECT_EQ(result.point, (velkor::battle::grid_point_t{11, 10})) << "nearest to the target in the first ring";
  EXPECT_TRUE(velkor::battle::unit::find_free_cell(mover, *unit, {11, 9}).found);
  EXPECT_EQ(velkor::battle::unit::find_free_cell(mover, *unit, {11, 9}).point,
            (velkor::battle::grid_point_t{11, 9}));
}

TEST_F(PlacementTest, RestoredHugsAreBoundAgainThroughTheSerialMap) {
  StartBattle();
  LoadFloor({"1111"});
  auto holder = Place(plain_, {0, 0});
  auto partner = Place(plain_, {1, 0});
  // The saved hug names both units by their old serials. The map passed to resolve_links
  // translates those into the serials of the units now on the floor, while the partner's cell and
  // the direction are taken over as saved.
  auto saved = std::make_shared<velkor::battle::unit::hug_t>();
  saved->holder_serial = 0x20000100;
  saved->partner_serial = 0x20000101;
  saved->holder_cell = {7, 7};
  saved->holder_cell_2 = {6, 6};
  saved->partner_cell = {5, 5};
  saved->dir = 3;
  holder->hug = saved;
  const std::map<std::int32_t, std::int32_t> serials{{0x20000100, holder->serial}, {0x20000101, partner->serial}};
  EXPECT_TRUE(holder->resolve_links(serials, {}));
  ASSERT_NE(holder->hug, nullptr);
  EXPECT_EQ(holder->hug->partner.lock(), partner);
  EXPECT_EQ(holder->hug->partner_cell, (velkor::battle::grid_point_t{5, 5}));
  EXPECT_EQ(holder->hug->dir, 3);
  EXPECT_FALSE(partner->hugged_by.expired());

  // A separate copy, so the partner does not share a record with the holder. With an empty map the
  // saved holder cannot be matched to this unit, so the call reports failure and the hug is
  // dropped.
  auto lost = std::make_shared<velkor::battle::unit::hug_t>(*saved);
  partner->hug = lost;
  partner->hugged_by.reset();
  EXPECT_FALSE(partner->resolve_links({}, {})) << "the saved holder is not this unit";
  EXPECT_EQ(partner->hug, nullptr);
}

}  // namespace
