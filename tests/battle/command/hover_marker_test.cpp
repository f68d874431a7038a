// The hover marker: which cells give a target, the frame and the pointer shape it holds, the
// turn toward the target only when the pointer moved, and the turn-lock overlay.
#include "battle/command/hover_marker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "battle/command/command_actions.h"
#include "battle/command/read_command.h"
#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "tests/battle/command/hover_marker_fixture.h"

namespace battle_hover_marker_test {

namespace battle = velkor::battle;
using battle::grid_rect_t;

// The helpers run the two hover steps by hand on the fixture's node and on parts_, so a test can
// change the pointer, a unit or the facing between two passes and look at the marker after each
// one.
class HoverMarkerTest : public battle_test::HoverMarkerFixture {
 protected:
  // The frame is the floor's live mark for the area, and the shape the requested one.
  void ExpectMarks(const grid_rect_t& area, int shape) {
    const battle::hover_marker_t& marker = parts_.marker;
    // This is an ASSERT because the next two lines index both handles: the frame is held first,
    // the cursor shape second.
    ASSERT_EQ(marker.handles.size(), 2u);
    // Handles are compared by pointer, so this holds only if the floor returns the very object the
    // marker keeps alive, not another mark for the same area.
    EXPECT_EQ(marker.handles[0], std::static_pointer_cast<void>(Floor().frame(area)));
    EXPECT_EQ(*static_cast<const int*>(marker.handles[1].get()), shape);
  }
  // The player's direction rays as the floor hands them out.
  std::shared_ptr<void> Rays(std::int32_t direction) {
    return Floor().direction_rays(player_->area, direction);
  }
  void Pass() {
    // The order matters: update_hover finds the target under the pointer, and update_marker then
    // takes its marks and turns the player. A turn resets marker.cell, so the next pass searches
    // again from the new facing.
    battle::update_hover(*node_, parts_.marker);
    battle::update_marker(*node_, parts_);
  }
};

// A unit whose hidden condition (0x24000019) a test switches.
class HidingFoe : public battle_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  bool has_condition_19() const override { return true; }
};

TEST_F(HoverMarkerTest, AnIdlePointerMarksNothing) {
  AddFoe({3, 1});
  velkor::core::registry().requested = false;
  Point({3, 1}, 100.0f, 50.0f);
  // The marker starts out valid so that the pass has to clear it; a default marker would satisfy
  // the checks below without any work.
  parts_.marker.valid = true;
  Pass();
  EXPECT_FALSE(parts_.marker.valid);
  EXPECT_TRUE(parts_.marker.handles.empty());
  EXPECT_EQ(player_->dir, 0);
  // SetUp moved the process's requests away, which leaves this pointer null, so anything but null
  // here would have been created by the pass.
  EXPECT_EQ(velkor::core::registry().requests, nullptr) << "no shape requested";
}

TEST_F(HoverMarkerTest, ThePlayersOwnCellIsFramedWithThePlainShapeAndNoTurn) {
  // A foe next to the player shows that the player's own cell is judged by itself: the player is
  // not turned toward a neighbour.
  AddFoe({3, 1});
  Point({2, 1}, 100.0f, 50.0f);
  Pass();
  EXPECT_TRUE(parts_.marker.valid);
  EXPECT_TRUE(parts_.marker.on_player);
  // Areas are half open, so the single cell {2, 1} has its far corner one past it at {3, 2}.
  EXPECT_EQ(parts_.marker.area, (grid_rect_t{2, 1, 3, 2}));
  ExpectMarks({2, 1, 3, 2}, battle::hover_marker_t::kPlainCursor);
  EXPECT_TRUE(parts_.marker.hover_turn_allowed);
  EXPECT_EQ(player_->dir, 0);
}

TEST_F(HoverMarkerTest, AFoeInReachIsFramedAndThePlayerTurnsOnlyWhenThePointerMoved) {
  AddFoe({3, 2});
  Point({3, 2}, 100.0f, 50.0f);
  Pass();
  EXPECT_TRUE(parts_.marker.valid);
  EXPECT_FALSE(parts_.marker.on_player);
  ExpectMarks({3, 2, 4, 3}, battle::hover_marker_t::kTargetCursor);
  // Directions count clockwise from 0, which is up: the foe lies one right and one down of {2, 1},
  // so (+1, +1) gives 3.
  EXPECT_EQ(player_->dir, 3) << "toward the foe, down and to the right";
  EXPECT_FALSE(parts_.marker.hover_turn_allowed);
  EXPECT_EQ(parts_.marker.last_turn_x, 100.0f);
  EXPECT_EQ(parts_.marker.cell.x, battle::kInvalidCoordinate) << "the turn asks for a new hover";

  // The pointer is still at (100, 50), where the last turn was made. The target is found and
  // framed again, but a facing chosen by key must not be overridden.
  player_->dir = 6;  // turned away by a key since
  Pass();
  EXPECT_EQ(player_->dir, 6) << "the pointer stayed where the last turn happened";
  ExpectMarks({3, 2, 4, 3}, battle::hover_marker_t::kTargetCursor);
  EXPECT_FALSE(parts_.marker.hover_turn_allowed);

  // The cell is the same, yet the screen position differs from the stored turn position, and that
  // is what allows another turn.
  Point({3, 2}, 104.0f, 52.0f);
  Pass();
  EXPECT_EQ(player_->dir, 3) << "moved within the cell: turned again";
  EXPECT_EQ(parts_.marker.last_turn_x, 104.0f);
}

TEST_F(HoverMarkerTest, TheFaceRequestTurnsTowardAFoeTheStandardAttackReachesPassingAnAlly) {
  battle::install_facing_search({});  // the rules' own search
  // The player faces 0, so the clockwise search meets the ally in direction 2 before the foe in
  // direction 3. It must pass over the ally and go on instead of stopping at the first unit found.
  AddFoe({3, 1}, 0x0001);             // an ally, earlier clockwise from the facing
  AddFoe({3, 2});
  node_->face_request[0] = true;
  EXPECT_EQ(battle::read_facing(*node_, state_).direction, 3);
}

TEST_F(HoverMarkerTest, CellsWithoutAReachableVisibleFoeGiveNoMarker) {
  const struct {
    const char* what;
    battle::grid_point_t cell;
    std::int32_t type;
    bool hiding;
  } cases[] = {
      {"an empty cell", {3, 1}, 0, false},
      {"a foe out of reach", {4, 1}, 0x100, false},
      {"a unit of the player's side", {3, 1}, 0x2, false},
      {"a hiding foe", {3, 1}, 0x100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Units of the earlier case are removed, leaving the player alone, so each case sees just the
    // unit it describes.
    std::erase_if(system_->units, [&](const auto& entry) { return entry.second != player_; });
    if (c.hiding) {
      // args.info takes a plain pointer while infos_ owns the record. Each record has its own
      // allocation, so its address stays good when the vector grows.
      infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(0x21000100)));
      battle::unit::object_args_t args;
      args.owner = system_;
      args.serial = battle::unit::take_serial(*system_->next_serial);
      args.info = infos_.back().get();
      args.cell = c.cell;
      // AddFoe builds a plain TestUnit, so the hidden foe has to be put together and registered
      // here under its own serial.
      auto foe = std::make_shared<HidingFoe>(args);
      foe->type = c.type;
      system_->units[foe->serial] = foe;
    } else if (c.type != 0) {
      AddFoe(c.cell, c.type);
    }
    // The last two cases share the cell {3, 1}. Without this reset the second of them would keep
    // the first one's result and never look at its own unit.
    parts_.marker.cell = battle::kInvalidPoint;
    Point(c.cell, 10.0f, 10.0f);
    Pass();
    EXPECT_FALSE(parts_.marker.valid);
    EXPECT_TRUE(parts_.marker.handles.empty());
    EXPECT_EQ(player_->dir, 0);
  }
}

TEST_F(HoverMarkerTest, TheHoverIsComputedOnlyForANewCell) {
  auto foe = AddFoe({3, 1});
  Point({3, 1}, 10.0f, 10.0f);
  // update_marker is left out on purpose: it would turn the player toward the foe and reset the
  // cell, which would force the new search this test wants to see absent.
  battle::update_hover(*node_, parts_.marker);
  ASSERT_TRUE(parts_.marker.valid);
  // The foe leaves the cell while the pointer stays, so the valid result below is the remembered
  // one. Code that needs a fresh answer has to invalidate marker.cell, as done three lines further
  // on.
  foe->area = {5, 2, 6, 3};
  battle::update_hover(*node_, parts_.marker);
  EXPECT_TRUE(parts_.marker.valid) << "the same cell is not searched again";
  parts_.marker.cell.x = battle::kInvalidCoordinate;
  battle::update_hover(*node_, parts_.marker);
  EXPECT_FALSE(parts_.marker.valid);
}

TEST_F(HoverMarkerTest, TheMarksLastOnlyWhileTheCommandWaitIsUndecided) {
  AddFoe({3, 1});
  Point({3, 1}, 10.0f, 10.0f);
  Pass();
  ASSERT_EQ(parts_.marker.handles.size(), 2u);
  // A weak pointer shows whether the marker was the last owner: the floor itself must not keep the
  // frame alive once the handles are dropped.
  std::weak_ptr<void> frame = parts_.marker.handles[0];
  node_->undecided = false;
  battle::update_marker(*node_, parts_);
  EXPECT_TRUE(parts_.marker.handles.empty());
  EXPECT_TRUE(frame.expired());
  EXPECT_TRUE(parts_.marker.hover_turn_allowed);
}

TEST_F(HoverMarkerTest, TheTurnLockShowsTheGridAndRaysThatFollowTheFacing) {
  battle::update_turn_overlay(*node_, parts_);
  EXPECT_EQ(parts_.turn_overlay, nullptr);
  node_->turn_lock_held = true;
  battle::update_turn_overlay(*node_, parts_);
  ASSERT_NE(parts_.turn_overlay, nullptr);
  EXPECT_EQ(parts_.turn_overlay->grid, std::static_pointer_cast<void>(Floor().grid_outline()));
  EXPECT_EQ(parts_.turn_overlay->rays, Rays(0));

  // turn_player has to replace the rays itself, since no update_turn_overlay runs between the turn
  // and the check.
  battle::turn_player(*node_, parts_, {2, false});
  EXPECT_EQ(parts_.turn_overlay->rays, Rays(2));

  node_->turn_lock_held = false;
  // Only a weak pointer is kept, because a strong copy would hold the grid alive and defeat the
  // check below.
  std::weak_ptr<void> grid = parts_.turn_overlay->grid;
  battle::update_turn_overlay(*node_, parts_);
  EXPECT_EQ(parts_.turn_overlay, nullptr);
  EXPECT_TRUE(grid.expired()) << "released at once";
}

TEST_F(HoverMarkerTest, TheSightContextAddsTheCorridorToTheVision) {
  // In the middle row, column 1 is a '1' tile and column 4 a '.' tile. Only the second sets the
  // flag, and the vision stays 0 for both.
  LoadFloor({"########", "#11....#", "########"});
  const struct {
    battle::grid_point_t cell;
    bool flag;
  } cases[] = {{{1, 1}, false}, {{4, 1}, true}};
  for (const auto& c : cases) {
    player_->area = {c.cell.x, c.cell.z, c.cell.x + 1, c.cell.z + 1};
    EXPECT_EQ(battle::sight_context(*player_).flag, c.flag) << c.cell.x;
    EXPECT_EQ(battle::sight_context(*player_).vision, 0);
  }
}

}  // namespace battle_hover_marker_test
