// The player's step bookkeeping: the history with its clear turn, the exit cell, the rooms and
// cells marked on the floor map, and the waypoints the enemies of the left room take.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "battle/sight/player_sight.h"
#include "tests/battle/sight/sight_fixture.h"

namespace player_step_test {

using namespace velkor::battle;
using sight_test::Cell;

// Tests place the player, call Step and read the outcome from Pc(), Floor() or an enemy's AI. Step
// moves the unit first and logs the step second, so the log finds the player already on the new
// cell. Histories hold the newest cell at the front. The rows and checks rest on one layout: the
// left room reaches x = 3, its exits are (4, 1) and (2, 3), and a corridor runs on from (4, 1).
class PlayerStepTest : public sight_test::SightTest {
 protected:
  // The from cell is passed on unchecked, so the caller keeps it in line with where the player
  // stood.
  void Step(std::int32_t to_x, std::int32_t to_z, std::int32_t from, unit::vision_t vision = {2, false}) {
    MoveTo(*player_, to_x, to_z);
    sight::log_player_step(*player_, Cell(to_x, to_z), from, vision, {});
  }
  static std::deque<logic::cell_t> Cells(std::initializer_list<std::int32_t> cells) {
    std::deque<logic::cell_t> out;
    for (std::int32_t cell : cells) out.push_back(static_cast<logic::cell_t>(cell));
    return out;
  }
};

TEST_F(PlayerStepTest, AStepInPlaceLogsTheCellOnce) {
  Player(1, 1);
  Step(1, 1, Cell(1, 1));
  EXPECT_EQ(Pc().history, Cells({Cell(1, 1)}));
  EXPECT_TRUE(Pc().moved);
  // (1, 1) is in the history already, so the result lists it once, behind the newer (2, 1).
  Step(2, 1, Cell(1, 1));
  EXPECT_EQ(Pc().history, Cells({Cell(2, 1), Cell(1, 1)}));
}

TEST_F(PlayerStepTest, TheClearTurnEmptiesTheHistoryAndKeepsOnlyTheNewCell) {
  Player(2, 1);
  Step(1, 1, Cell(0, 1));
  system_->turn.player_turns = 7;
  // The clear turn equals the current player turn, so the next step drops (1, 1) and (0, 1) and
  // leaves out its own from cell as well.
  Pc().history_clear_turn = 7;
  Step(2, 1, Cell(1, 1));
  EXPECT_EQ(Pc().history, Cells({Cell(2, 1)}));
  EXPECT_EQ(Pc().history_clear_turn, -1);
  EXPECT_EQ(Pc().history_cleared_turn, 7);
  Step(3, 1, Cell(2, 1));
  EXPECT_EQ(Pc().history, Cells({Cell(3, 1), Cell(2, 1)})) << "the next step pushes both cells again";
}

TEST_F(PlayerStepTest, TheExitCellIsNotedOnlyWhenARoomIsLeftThroughAnExit) {
  struct case_t {
    const char* name;
    std::int32_t from_x, from_z, to_x, to_z;
    bool noted;
  } cases[] = {
      {"through the corridor exit", 3, 1, 4, 1, true},
      {"through the dead-end exit", 2, 2, 2, 3, true},
      {"carried into the corridor past the exit", 2, 1, 6, 1, false},
      {"along the corridor", 5, 1, 4, 1, false},
      {"within the room", 1, 1, 2, 1, false},
  };
  for (const case_t& c : cases) {
    Player(c.from_x, c.from_z);
    Step(c.to_x, c.to_z, Cell(c.from_x, c.from_z));
    // The noted cell is the exit stepped onto, (4, 1), not the last room cell (3, 1). Landing on
    // (6, 1) leaves the room too, but not on an exit, so nothing is noted.
    const logic::cell_t expected = c.noted ? static_cast<logic::cell_t>(Cell(c.to_x, c.to_z)) : logic::kNoCell;
    EXPECT_EQ(Pc().exit_cell, expected) << c.name;
    system_->units.erase(player_->serial);
  }
}

TEST_F(PlayerStepTest, BlindVisionMarksNoRoomButRevealsTheCell) {
  Player(1, 1);
  auto& map = *Floor().rogue_map;
  Step(1, 1, Cell(1, 1), {0, true});
  EXPECT_EQ(Floor().current_room, -1) << "no room visited";
  EXPECT_NE(map.TileAt(1, 1).radar & velkor::stratum::kRadarInView, 0u);
  EXPECT_EQ(map.TileAt(2, 1).radar, 0u) << "only the cell itself";
  Step(1, 1, Cell(1, 1), {2, false});
  EXPECT_EQ(Floor().current_room, 0);
  EXPECT_NE(map.TileAt(2, 2).radar, 0u) << "the cells around it once the player sees";
}

TEST_F(PlayerStepTest, EnemiesOfTheLeftRoomTakeItsOtherExitsAsWaypoints) {
  Player(3, 1);
  auto behind = Enemy(1, 0);
  auto elsewhere = Enemy(10, 1);
  auto in_corridor = Enemy(6, 1);
  Step(4, 1, Cell(3, 1));
  // The player took (4, 1), which leaves (2, 3).
  EXPECT_EQ(behind->get_ai()->waypoints, Cells({Cell(2, 3)})) << "every exit but the one taken";
  EXPECT_TRUE(elsewhere->get_ai()->waypoints.empty());
  EXPECT_TRUE(in_corridor->get_ai()->waypoints.empty());
  Step(5, 1, Cell(4, 1));
  EXPECT_EQ(behind->get_ai()->waypoints.size(), 1u) << "a corridor step leaves no room";
}

}  // namespace player_step_test
