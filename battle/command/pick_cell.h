#pragma once
// The cursor cast onto the floor: the cell under the pointer, and its angle and direction seen
// from the player.
#include <cstdint>

#include "battle_records/grid_point.h"
#include "battle/main/main.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::battle {

// A quarter turn as the float the angles are computed with.
inline constexpr float kQuarterTurn = 1.5707964f;

// What the pick reads of the screen: its size in pixels, the viewport and the camera matrix,
// which every projection of the game passes as the world transform.
struct pick_view_t {
  std::int32_t screen_width = 0;
  std::int32_t screen_height = 0;
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX camera;
};
// The device's present view; an empty screen without a device.
pick_view_t current_pick_view();

struct pick_cursor_t {
  float x;
  float y;
  bool captured;
};

// Fills the pick record from the cursor, the view and the player's area (null without a player).
void pick_cell(pick_t& pick, const pick_cursor_t& cursor, const pick_view_t& view, const grid_rect_t* player_area);
// The same from the pass's cursor, the device's view and the floor's player unit.
void pick_cell(main_t& main, const inputter::state_t& state);

// The ground plane y = height, kept in a cache of one plane that pickers share.
const D3DXPLANE& ground_plane(float height);

}  // namespace velkor::battle
