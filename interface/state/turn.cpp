/*
 * Sets an actor's lean and heading and passes them on to its figure. The actor's own values are
 * stored even when the pose is fixed or the unit is hugged; only the figure is then left as it is.
 * The lean comes from the screen quarter in which the actor's display point falls, so it depends
 * on the current render view.
 */
#include "interface/state/turn.h"

#include <limits>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/puppet_pose.h"
#include "scene3d/render_view.h"

namespace velkor::Interface {
namespace {

constexpr float kLean = 0.0174533f;
// 45 degrees in radians, about 0.7854.
constexpr float kEighthTurn = 6.2831855f * 0.125f;

bool keeps_pose(const actor_t& actor) {
  const bool fixed = actor.info_record != nullptr && (actor.info_record->flags & actor_flag_fixed_pose) != 0;
  return fixed || actor.is_hugged();
}

// Top left and bottom right quarters of the screen lean one way, the other two the other way.
float lean_toward_centre(const actor_t& actor) {
  const render::view_t& view = render::current_view;
  D3DXVECTOR3 screen;
  const D3DXVECTOR3 point = actor.display_point();
  // The projection and view matrices are null and so left out; view.transform, passed as the world
  // matrix, must carry the point all the way by itself.
  D3DXVec3ProjectArray(&screen, sizeof(D3DXVECTOR3), &point, sizeof(D3DXVECTOR3), &view.viewport, nullptr, nullptr,
                       &view.transform, 1);
  const float half_width = static_cast<float>(view.viewport.Width) * 0.5f;
  const float half_height = static_cast<float>(view.viewport.Height) * 0.5f;
  // On a 1280 by 720 viewport, (300, 200) is top left and gives -kLean, while (900, 200) is top
  // right and gives +kLean. A point exactly on a centre line counts as right or bottom.
  const bool left_top = screen.x < half_width && screen.y < half_height;
  const bool right_bottom = screen.x >= half_width && screen.y >= half_height;
  return left_top || right_bottom ? -kLean : kLean;
}

}  // namespace

void turn(actor_t& actor, std::int32_t direction, bool lean, bool refresh) {
  puppet::puppet_t* figure = actor.puppet.get();
  if (lean) {
    actor.lean = lean_toward_centre(actor);
    if (!keeps_pose(actor)) {
      puppet_pose::set_lean(figure, actor.lean);
      if (refresh) puppet_pose::refresh(figure);
    }
  }
  // The cast makes negative directions large, so -1 also ends here, after any lean was applied.
  if (static_cast<std::uint32_t>(direction) >= 8) return;
  // Direction 3 gives about 2.356, or 135 degrees. The base angle is left out of the stored
  // heading and added only for the figure.
  actor.facing = static_cast<float>(direction) * kEighthTurn;
  if (keeps_pose(actor)) return;
  puppet_pose::set_yaw(figure, actor.facing + actor.facing_base);
  if (refresh) puppet_pose::refresh(figure);
}

}  // namespace velkor::Interface
