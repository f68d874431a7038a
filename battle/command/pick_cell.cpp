/*
 * Finds the floor cell under the cursor and the direction from the player to it. The overload
 * taking the node gathers the cursor, the view and the player's area; the other one does the
 * geometry and fills the whole pick record. The cursor becomes a line through the scene, which is
 * cut with the floor plane and converted to grid coordinates. NaN marks a missing position along
 * the way and becomes kNoCell where a whole cell is needed.
 */
#include "battle/command/pick_cell.h"

#include <cmath>
#include <limits>

#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "device/graphics/application/d3d_application.h"
#include "scene3d/render_view.h"
#include "vlib/math/rounding.h"

namespace velkor::battle {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct plane_cache_t {
  // NaN equals no height, so the first request always computes the plane.
  float height = kNaN;
  D3DXPLANE plane;
};

plane_cache_t& plane_cache() {
  static plane_cache_t cache;
  return cache;
}

std::int32_t rounded_cell(float value) {
  // Tested before the cast, because converting NaN to an integer is undefined.
  if (std::isnan(value)) return pick_t::kNoCell;
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<std::int32_t>(round_half_even(static_cast<double>(value)));
}

// NaN when either cell coordinate is invalid.
float cell_difference(std::int32_t a, std::int32_t b) {
  if (a == pick_t::kNoCell || b == pick_t::kNoCell) return kNaN;
  // Widened before subtracting, so distant cells cannot overflow.
  return static_cast<float>(static_cast<std::int64_t>(a) - b);
}

}  // namespace

// The reference points into the single cached entry, so a call with another height changes the
// plane behind it.
const D3DXPLANE& ground_plane(float height) {
  plane_cache_t& cache = plane_cache();
  if (!(cache.height == height)) {
    const D3DXVECTOR3 point(0.0f, height, 0.0f);
    const D3DXVECTOR3 normal(0.0f, 1.0f, 0.0f);
    D3DXPlaneFromPointNormal(&cache.plane, &point, &normal);
    cache.height = height;
  }
  return cache.plane;
}

pick_view_t current_pick_view() {
  pick_view_t view;
  if (g_D3DApplication != nullptr) {
    view.screen_width = static_cast<std::int32_t>(g_D3DApplication->present.BackBufferWidth);
    view.screen_height = static_cast<std::int32_t>(g_D3DApplication->present.BackBufferHeight);
  }
  view.viewport = render::current_view.viewport;
  view.camera = render::current_view.transform;
  return view;
}

void pick_cell(pick_t& pick, const pick_cursor_t& cursor, const pick_view_t& view, const grid_rect_t* player_area) {
  pick.captured = cursor.captured;
  // The right and bottom edges are excluded: at a width of 1280, x = 1280 is outside. A NaN cursor
  // fails each comparison and is usable only when captured.
  pick.usable = cursor.captured || (0.0f <= cursor.x && cursor.x < static_cast<float>(view.screen_width) &&
                                    0.0f <= cursor.y && cursor.y < static_cast<float>(view.screen_height));
  pick.screen_x = cursor.x;
  pick.screen_y = cursor.y;

  // Depth 0 and depth 1 give the near and far ends of the line under the cursor.
  const D3DXVECTOR3 screen[2] = {{cursor.x, cursor.y, 0.0f}, {cursor.x, cursor.y, 1.0f}};
  D3DXVECTOR3 line[2];
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Stays NaN when the unprojection fails, so no stale hit from an earlier pass is kept.
  D3DXVECTOR3 hit(kNaN, kNaN, kNaN);
  // The camera matrix takes the world slot with identity for projection and view, so it must
  // already hold the complete transform.
  if (D3DXVec3UnprojectArray(line, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &view.viewport, &identity,
                             &identity, &view.camera, 2) != nullptr) {
    // A line parallel to the floor meets it nowhere: the far point stands in.
    if (D3DXPlaneIntersectLine(&hit, &ground_plane(0.0f), &line[0], &line[1]) == nullptr) hit = line[1];
  }
  pick.hit[0] = hit.x;
  pick.hit[1] = hit.y;
  pick.hit[2] = hit.z;

  const grid_size_t size = current_grid_size();
  pick.grid_x = world_axis_to_grid(hit.x, static_cast<std::int32_t>(size.width), false);
  pick.grid_z = world_axis_to_grid(hit.z, static_cast<std::int32_t>(size.height), true);
  // The fractional grid position is kept beside the rounded cell because the offsets below need
  // it.
  pick.cell_x = rounded_cell(pick.grid_x);
  pick.cell_z = rounded_cell(pick.grid_z);

  // Without a player the dependent fields are still written, so none keeps a value from an earlier
  // pass.
  if (player_area == nullptr) {
    pick.player_x = pick.player_z = kNaN;
    pick.offset_x = pick.offset_z = 0.0f;
    pick.offset_cell_x = pick.offset_cell_z = 0;
    pick.angle = kNaN;
    pick.dir = -1;
    return;
  }
  const float_point_t centre = rect_center(*player_area);
  pick.player_x = centre.x;
  pick.player_z = centre.z;
  pick.offset_x = pick.grid_x - centre.x;
  pick.offset_z = pick.grid_z - centre.z;
  pick.offset_cell_x = std::isnan(pick.offset_x) ? pick_t::kNoCell : rounded_cell(pick.offset_x);
  pick.offset_cell_z = std::isnan(pick.offset_z) ? pick_t::kNoCell : rounded_cell(pick.offset_z);

  float dx = pick.offset_x;
  float dz = pick.offset_z;
  // Outside the player's origin cell, whole cells decide the direction: from (4, 4) to (6, 4) the
  // vector is (2, 0) wherever in the cell the cursor is. Inside that cell the fractional offset
  // from the centre is used, as the cell difference would be zero.
  if (pick.cell_x != player_area->x0 || pick.cell_z != player_area->z0) {
    dx = cell_difference(pick.cell_x, player_area->x0);
    dz = cell_difference(pick.cell_z, player_area->z0);
  }
  // A zero vector has no angle, so -1 stands for no direction.
  if (dx == 0.0f && dz == 0.0f) {
    pick.angle = kNaN;
    pick.dir = -1;
    return;
  }
  // The quarter turn makes angle 0 point along negative z, matching the directions used by the
  // hover marker.
  pick.angle = std::atan2(dz, dx) + kQuarterTurn;
  pick.dir = angle_to_dir(pick.angle);
}

void pick_cell(main_t& main, const inputter::state_t& state) {
  pick_cursor_t cursor{kNaN, kNaN, false};
  if (state.cursor != nullptr) {
    // Refreshed before it is read, so the pick uses the current position.
    state.cursor->update();
    cursor = {state.cursor->value.first.x, state.cursor->value.first.y, state.cursor->value.second};
  }
  const std::shared_ptr<unit::unit_t> player = main.system->find_player_unit();
  // A local copy is enough, since the pointer to it is used only during the call below.
  const grid_rect_t area = player ? unit::current_area(*player) : grid_rect_t{};
  pick_cell(*main.pick, cursor, current_pick_view(), player ? &area : nullptr);
}

}  // namespace velkor::battle
