// Occupancy by mode, the diagonal corner rule, the placement's doorway rule and the player's step
// that slides along walls toward the pointer, on small drawn floors.
#include "battle/logic/targets/grid_step_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

// Each test draws a small floor as text, places units on it and asks whether a cell may be entered
// or which way a step goes. In the drawings # is wall, 1 is room and a dot is corridor. The tests
// rise from single cells and occupancy modes to the player's sliding step, and end by comparing
// the search among nearby units with the one over all units. A NaN angle means that there is no
// pointer.
constexpr float kNoPointer = std::numeric_limits<float>::quiet_NaN();
// Direction d points at the angle d x kEighth, clockwise from 0 for up, so 2 is right and 6 is
// left. Pointer angles in the tests are offsets from these.
constexpr float kEighth = 6.2831855f / 8.0f;

class GridStepTestsTest : public rules_test::RulesTest {
 protected:
  // The row is z and the character within it is x, so {0, 1} is the first character of the second
  // row. Each call starts a battle, so a test with several floors ends one before drawing the
  // next.
  system_t& Floor(const std::vector<std::string>& rows) {
    system_t& system = StartBattle();
    LoadFloor(rows);
    return system;
  }
};

TEST_F(GridStepTestsTest, ADiagonalNeedsFloorOnBothCornersButNotFreeCorners) {
  Floor({"#1", "1#"});
  auto player = Place({0, 1}, 0x0001);
  EXPECT_FALSE(logic::can_step_dir(*player, 1, 1)) << "between two walls";
  // Direction 2 asks for the same cell without the corner check, so it is the two walls that stop
  // the diagonal and not the target cell.
  EXPECT_TRUE(logic::can_step(*player, {1, 0, 2, 1}, 2, 1)) << "the same area as an orthogonal step";
  EndBattle();

  Floor({"11", "11"});
  auto walker = Place({0, 1}, 0x0001);
  Place({0, 0}, 0x0100);
  EXPECT_TRUE(logic::can_step_dir(*walker, 1, 1)) << "a unit on a floor corner does not matter";
  Place({1, 0}, 0x0100);
  EXPECT_FALSE(logic::can_step_dir(*walker, 1, 1)) << "a unit on the target cell does";
  EXPECT_TRUE(current_system()->rect_is_floor({1, 1, 1, 1})) << "an empty area";
}

TEST_F(GridStepTestsTest, OccupancyByMode) {
  Floor({"1111", "1111"});
  auto enemy = Place({0, 0}, 0x0100);
  auto companion = Place({1, 0}, 0x0002);
  auto fixed = Place({2, 0});
  // infos_.back() belongs to the unit placed last, so the flag has to be written before the next
  // Place. This bit marks a fixed object, and the one at byte 73 below lets its unit pass fixed
  // objects in mode 3.
  reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = 0x02;
  auto player = Place({3, 1}, 0x0001);
  auto passer = Place({0, 1});
  reinterpret_cast<std::uint8_t*>(&infos_.back())[73] = 0x80;
  const grid_rect_t at_companion{1, 0, 2, 1};
  const grid_rect_t at_fixed{2, 0, 3, 1};
  EXPECT_TRUE(logic::can_occupy(*player, 1, at_companion)) << "a companion without a hug stands aside";
  // Only the hug changes between the two checks of the same area in mode 1: with it, the companion
  // no longer makes way.
  companion->hug = std::make_shared<unit::hug_t>();
  EXPECT_FALSE(logic::can_occupy(*player, 1, at_companion));
  EXPECT_TRUE(logic::can_occupy(*player, 2, at_companion)) << "mode 2 asks only for floor";
  EXPECT_FALSE(logic::can_occupy(*player, 2, {3, 2, 4, 3})) << "off the floor";
  EXPECT_FALSE(logic::can_occupy(*player, 0, {0, 0, 1, 1})) << "an enemy blocks the player's side";
  EXPECT_FALSE(logic::can_occupy(*passer, 3, at_companion));
  EXPECT_TRUE(logic::can_occupy(*passer, 3, at_fixed)) << "a fixed object is passed";
  EXPECT_FALSE(logic::can_occupy(*player, 3, at_fixed));
  EXPECT_TRUE(logic::can_occupy(*enemy, 1, enemy->area)) << "a unit never blocks itself";
  EXPECT_TRUE(logic::can_place(*player, 1, {3, 0}));
  EXPECT_FALSE(logic::can_place(*player, 1, {0, 0}));
}

TEST_F(GridStepTestsTest, ThePlacementDoorwayRule) {
  system_t& system = Floor({"111##", "111##", "###..", "#####"});
  // The cell (3, 2) touches the room at (2, 1) only by a corner, and that is enough to refuse it.
  // The last argument switches the rule on, as the next line shows by passing false.
  EXPECT_FALSE(system.can_enter({3, 2}, 0, 1, 0, true)) << "a corridor cell touching a room diagonally";
  EXPECT_TRUE(system.can_enter({3, 2}, 0, 1, 0, false));
  EXPECT_TRUE(system.can_enter({4, 2}, 0, 1, 0, true));
  EndBattle();

  // On the room side only cells directly beside the corridor are refused. The exit is (3, 0), so
  // (2, 0) is out, while (2, 1), which touches it by a corner, is allowed.
  system_t& room = Floor({"111.", "111#", "111#"});
  EXPECT_FALSE(room.can_enter({2, 0}, 0, 1, 0, true)) << "next to the room's exit";
  EXPECT_TRUE(room.can_enter({1, 0}, 0, 1, 0, true));
  EXPECT_TRUE(room.can_enter({2, 1}, 0, 1, 0, true)) << "Manhattan distance 2";
}

TEST_F(GridStepTestsTest, AWallMakesThePlayerSlideTowardThePointer) {
  Floor({"1#1", "111"});
  auto player = Place({1, 1}, 0x0001);
  struct Case {
    const char* name;
    float angle;
    std::int32_t expected;
  };
  // The pointer is compared with the direction of the blocked step, here angle 0. An offset of 0.3
  // picks a side and 0.01 is too small to. Whole turns are taken off first, so three turns less
  // 0.3 still means left.
  const std::vector<Case> cases = {
      {"pointer to the right", 0.3f, 2},
      {"pointer to the left", -0.3f, 6},
      {"pointer to the left, past a full turn", 6.2831855f * 3.0f - 0.3f, 6},
      {"straight at the wall", 0.01f, -1},
      {"no pointer", kNoPointer, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(logic::resolve_player_step(*player, 0, c.angle), c.expected);
  }
  EXPECT_EQ(logic::resolve_player_step(*player, 2, kNoPointer), 2) << "a free step is taken as asked";
  // Directions outside 0 to 7 are answered with -1, even though this pointer would otherwise give
  // a slide.
  EXPECT_EQ(logic::resolve_player_step(*player, 8, 0.3f), -1);
  EXPECT_EQ(logic::resolve_player_step(*player, -1, 0.3f), -1);
  // Sliding left would end on (0, 1), which is now occupied. There is no second try toward the
  // other side.
  Place({0, 1}, 0x0100);
  EXPECT_EQ(logic::resolve_player_step(*player, 0, -0.3f), -1) << "the slide's cell is taken";
  // The same angle gave 2 above and (2, 1) is still free, so the unit ahead alone turns the answer
  // into -1.
  Place({1, 0}, 0x0100);
  EXPECT_EQ(logic::resolve_player_step(*player, 0, 0.3f), -1) << "a unit ahead stops the step";
}

TEST_F(GridStepTestsTest, ADiagonalIntoAWallSlidesBySideAndOpenness) {
  Floor({"11#", "111"});
  auto player = Place({1, 1}, 0x0001);
  // The wall is at (2, 0), up and to the right. A pointer clockwise of the diagonal chooses right,
  // and one on the other side chooses up.
  EXPECT_EQ(logic::resolve_player_step(*player, 1, kEighth + 0.3f), 2);
  EXPECT_EQ(logic::resolve_player_step(*player, 1, kEighth - 0.3f), 0);
  EXPECT_EQ(logic::resolve_player_step(*player, 1, kEighth), -1) << "both sides are room: no way chosen";
  EndBattle();

  Floor({"11#", "11."});
  auto at_mouth = Place({1, 1}, 0x0001);
  // Without a pointer the surroundings decide: up is room and right is corridor, so the corridor
  // wins. On the floor before, both were room and nothing was chosen.
  EXPECT_EQ(logic::resolve_player_step(*at_mouth, 1, kNoPointer), 2) << "toward the corridor";
  EndBattle();

  Floor({"1##", "111"});
  auto one_side = Place({1, 1}, 0x0001);
  EXPECT_EQ(logic::resolve_player_step(*one_side, 1, kNoPointer), 2) << "only one side is open";
}

TEST_F(GridStepTestsTest, RingCellsAndTheFreeCellOfAUnit) {
  Floor({"111", "111", "111"});
  // Index 9 lies beyond the eight neighbours. For facing 0 it is the cell two steps ahead, (5, 5 -
  // 2).
  EXPECT_EQ(logic::ring_cell({5, 5}, 9, 0), (grid_point_t{5, 3}));
  EXPECT_EQ(logic::ring_cell({5, 5}, 1, -1), kInvalidPoint);
  auto unit = Place({1, 1});
  infos_.back().kind = 1;
  Place({1, 0}, 0x0100);
  // The left side and the diagonals are free too, so (2, 1) also fixes the order of the search.
  const free_cell_t found = logic::find_free_cell_for(*unit, {1, 1}, 0);
  EXPECT_TRUE(found.found);
  EXPECT_EQ((grid_point_t{found.x, found.z}), (grid_point_t{2, 1}))
      << "the unit's own cell and the cell ahead are taken";
}

TEST_F(GridStepTestsTest, TheNearbyUnitsAnswerAsTheWholeUnitMap) {
  Floor({"111111", "11#111", "111111", "111111", "111111"});
  Place({1, 1}, 0x0100);
  Place({3, 1}, 0x0002);
  Place({1, 3});
  reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = 0x02;
  Place({3, 3}, 0x0001);
  Place({5, 0}, 0x0100);
  Place({0, 4}, 0x0100, 2);
  auto hugged = Place({2, 3}, 0x0002);
  hugged->hug = std::make_shared<unit::hug_t>();
  std::vector<std::shared_ptr<battle_test::TestUnit>> movers{
      Place({2, 2}, 0x0100), Place({2, 2}, 0x0002), Place({2, 2}, 0x0001), Place({2, 2})};
  // A braced list is evaluated from left to right, so the last record belongs to the fourth mover,
  // which becomes the one that passes fixed objects.
  reinterpret_cast<std::uint8_t*>(&infos_.back())[73] = 0x80;
  std::int32_t free_places = 0;
  std::int32_t blocked_by_units = 0;
  for (const auto& mover : movers) {
    // Gathered once for each mover and then used for all four modes, so the list has to hold
    // whatever any mode asks about. The area covers exactly the cells 1 to 3 tested below.
    std::pmr::vector<const unit::unit_t*> nearby;
    logic::collect_nearby_units(*mover, {1, 1, 4, 4}, nearby);
    for (std::int32_t mode = 0; mode <= 3; ++mode) {
      for (std::int32_t z = 1; z <= 3; ++z) {
        for (std::int32_t x = 1; x <= 3; ++x) {
          const bool whole_map = logic::can_place(*mover, mode, {x, z});
          EXPECT_EQ(logic::can_place_among(*mover, mode, {x, z}, nearby), whole_map)
              << "mover type " << mover->type << ", mode " << mode << " at (" << x << ", " << z << ")";
          if (whole_map) {
            // The cell (2, 1) is the wall of the drawing. It is left out so that this counter
            // holds only refusals caused by units.
            ++free_places;
          } else if (!(x == 2 && z == 1)) {
            ++blocked_by_units;
          }
        }
      }
    }
  }
  // Both outcomes must have occurred. Otherwise the two functions could agree merely by giving the
  // same answer everywhere.
  EXPECT_GT(free_places, 0);
  EXPECT_GT(blocked_by_units, 0);
}

}  // namespace
