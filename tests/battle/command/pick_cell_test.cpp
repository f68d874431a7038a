/*
 * Sends known floor points through a fixed camera to the screen, hands those pixels to pick_cell
 * and checks that it finds the way back to the cell, the angle and the direction from the player.
 * Cells are centred on whole grid coordinates, so a point up to half a unit off still belongs to
 * its cell. The last test passes the pick on to buffer_presses, which decides whether a click
 * there is worth keeping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/command/key_readers.h"
#include "battle/command/pick_cell.h"
#include "battle/stratum/grid.h"
#include "tests/battle/command/command_input_fixture.h"

namespace pick_cell_test {

using velkor::battle::grid_point_t;
using velkor::battle::grid_rect_t;
using velkor::battle::pick_t;

// A camera above and behind the floor's centre, looking down at it.
velkor::battle::pick_view_t FixedView() {
  // The view is built from constants, so the expected pixels do not depend on a window or on the
  // game's own camera. The opening angle of 0.7853982 is a quarter of pi, or 45 degrees, measured
  // vertically.
  velkor::battle::pick_view_t view;
  view.screen_width = 640;
  view.screen_height = 480;
  view.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  const D3DXVECTOR3 eye(0.0f, 40.0f, -30.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX look, lens;
  D3DXMatrixLookAtLH(&look, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&lens, 0.7853982f, 640.0f / 480.0f, 1.0f, 1000.0f);
  // D3DX multiplies row vectors from the left, so the view matrix comes before the projection.
  view.camera = look * lens;
  return view;
}

// Where a point of the floor (in grid units) appears on the screen.
D3DXVECTOR3 ScreenOf(const velkor::battle::pick_view_t& view, float x, float z) {
  const velkor::battle::world_point_t world = velkor::battle::float_point_to_world({x, z});
  const D3DXVECTOR3 in(world.x, 0.0f, world.z);
  D3DXVECTOR3 out;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The camera matrix already combines view and projection. It goes in as the world matrix with
  // identities for the other two, which leaves the product unchanged.
  D3DXVec3Project(&out, &in, &view.viewport, &identity, &identity, &view.camera);
  return out;
}

using PickCellTest = command_test::CommandInputTest;

TEST_F(PickCellTest, TheCellUnderAScreenPointAndItsDirectionFollowTheCellDifference) {
  const velkor::battle::pick_view_t view = FixedView();
  const grid_rect_t player{3, 1, 4, 2};
  struct {
    grid_point_t cell;
    std::int32_t dir;
  } const cases[] = {{{5, 1}, 2}, {{3, 3}, 4}, {{1, 1}, 6}, {{4, 2}, 3}, {{2, 0}, 7}, {{3, 0}, 0}};
  for (const auto& c : cases) {
    // Off the cell's centre toward the player: the float offset alone would point elsewhere.
    const D3DXVECTOR3 screen = ScreenOf(view, static_cast<float>(c.cell.x) - 0.3f, static_cast<float>(c.cell.z) + 0.2f);
    pick_t pick;
    velkor::battle::pick_cell(pick, {screen.x, screen.y, false}, view, &player);
    SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.z);
    // The point was 0.3 below the cell's x, for example 4.7 for cell 5, so the cell comes from
    // rounding to the nearest number; cutting off the fraction would give 4.
    EXPECT_EQ(pick.cell_x, c.cell.x);
    EXPECT_EQ(pick.cell_z, c.cell.z);
    EXPECT_TRUE(pick.usable);
    EXPECT_EQ(pick.dir, c.dir);
    const float dx = static_cast<float>(c.cell.x - 3), dz = static_cast<float>(c.cell.z - 1);
    EXPECT_FLOAT_EQ(pick.angle, std::atan2(dz, dx) + 1.5707964f);
    // The offset keeps the exact point under the cursor, while the angle above uses whole cells.
    // The tolerance covers rounding on the way to the screen and back.
    EXPECT_NEAR(pick.offset_x, dx - 0.3f, 1e-3f);
    EXPECT_NEAR(pick.hit[1], 0.0f, 1e-3f);
  }
}

TEST_F(PickCellTest, ThePlayersOwnCellGivesNoDirectionAndNoPlayerGivesNoAngle) {
  const velkor::battle::pick_view_t view = FixedView();
  const grid_rect_t player{3, 1, 4, 2};
  // Inside the player's cell the float offset decides; off the centre it still points.
  const D3DXVECTOR3 near_centre = ScreenOf(view, 3.0f, 1.4f);
  pick_t pick;
  velkor::battle::pick_cell(pick, {near_centre.x, near_centre.y, false}, view, &player);
  EXPECT_EQ(pick.cell_x, 3);
  EXPECT_EQ(pick.cell_z, 1);
  EXPECT_EQ(pick.dir, 4);

  // The same pick is used again, so values left from the call with a player must be overwritten.
  // NaN marks the missing angle because 0 is a real one, pointing up.
  velkor::battle::pick_cell(pick, {near_centre.x, near_centre.y, false}, view, nullptr);
  EXPECT_TRUE(std::isnan(pick.angle));
  EXPECT_TRUE(std::isnan(pick.player_x));
  EXPECT_EQ(pick.dir, -1);
  EXPECT_EQ(pick.cell_x, 3);
}

TEST_F(PickCellTest, ACursorThatHitsNothingGivesNoCellAndOffScreenIsNotUsable) {
  const velkor::battle::pick_view_t view = FixedView();
  const grid_rect_t player{3, 1, 4, 2};
  pick_t pick;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  velkor::battle::pick_cell(pick, {nan, nan, false}, view, &player);
  EXPECT_EQ(pick.cell_x, pick_t::kNoCell);
  EXPECT_EQ(pick.cell_z, pick_t::kNoCell);
  EXPECT_TRUE(std::isnan(pick.angle));
  EXPECT_EQ(pick.dir, -1);
  EXPECT_FALSE(pick.usable);

  // Pixel columns run from 0 to 639, so 640 is the first position outside the screen.
  velkor::battle::pick_cell(pick, {640.0f, 10.0f, false}, view, &player);
  EXPECT_FALSE(pick.usable);
  // With the third cursor field set, the same off-screen position counts as usable.
  velkor::battle::pick_cell(pick, {640.0f, 10.0f, true}, view, &player);
  EXPECT_TRUE(pick.usable);
}

TEST_F(PickCellTest, AClickOffTheFloorBuffersNothingAndOneOnItIsBuffered) {
  Waiting();
  const velkor::battle::pick_view_t view = FixedView();
  const grid_rect_t player{3, 1, 4, 2};
  const D3DXVECTOR3 outside = ScreenOf(view, 12.0f, 1.0f);
  velkor::battle::pick_cell(*node_->pick, {outside.x, outside.y, false}, view, &player);
  // pick_cell does not clip to the floor: column 12 is reported with its direction, and rejecting
  // it is left to buffer_presses.
  EXPECT_EQ(node_->pick->cell_x, 12);
  EXPECT_EQ(node_->pick->dir, 2);
  Mouse(platform::win::WM_LBUTTONDOWN);
  Poll();
  velkor::battle::buffer_presses(*node_, state_);
  // On a floor 8 cells wide, {12, 1} would come to 12 + 1 * 8 = 20, the index of the real cell {4,
  // 2}. The bounds have to be checked before the index is formed.
  EXPECT_EQ(node_->buffered_click.value, -1);
  EXPECT_FALSE(node_->input_buffered);

  const D3DXVECTOR3 inside = ScreenOf(view, 5.0f, 2.0f);
  velkor::battle::pick_cell(*node_->pick, {inside.x, inside.y, false}, view, &player);
  // The button is released and polled first, because only a new press is buffered.
  Mouse(platform::win::WM_LBUTTONUP);
  Poll();
  Mouse(platform::win::WM_LBUTTONDOWN);
  Poll();
  velkor::battle::buffer_presses(*node_, state_);
  EXPECT_EQ(node_->buffered_click.value, 5 + 2 * 8);
  EXPECT_TRUE(node_->input_buffered);
}

}  // namespace pick_cell_test
