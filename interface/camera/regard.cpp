// The view state's camera regard: the camera follows one actor, looking a little ahead of it
// while it moves, unless a regard hold pauses it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "interface/actor/actor.h"
#include "interface/camera/regard_follow.h"
#include "interface/view/implement.h"
#include "scene3d/has_3d.h"
#include "scene3d/render_view.h"
#include "vlib/math/small_math.h"

namespace velkor::Interface {
namespace {

render_state_t* camera_of(const implement_t& view) { return view.scene != nullptr ? view.scene->state : nullptr; }

// Drops expired entries from the back; true when a live one remains.
template <class T>
bool any_alive_from_back(std::vector<std::weak_ptr<T>>& entries) {
  while (!entries.empty() && entries.back().expired()) entries.pop_back();
  // Expired entries in front of a live one stay until that one goes; the answer does not depend on
  // them.
  return !entries.empty();
}

}  // namespace

// regard_state is 0 while undecided, 1 when the camera was on the actor at the time of the check,
// and -1 when it must still approach. Regarding the same actor again measures anew unless the
// state is already 1.
void implement_t::regard(std::int32_t unit) {
  const std::shared_ptr<actor_t> actor = find_actor(unit);
  if (!actor) {
    regard_target.reset();
    return;
  }
  if (actor != regard_target.lock()) {
    regard_target = actor;
    const D3DXVECTOR3& point = actor->display_point();
    last_target_position[0] = point.x;
    last_target_position[1] = point.y;
    last_target_position[2] = point.z;
    std::fill(std::begin(lead_offset), std::end(lead_offset), 0.0f);
    lead_active = false;
    // Stays undecided when there is no camera yet; update_regard then decides on the first call
    // that finds one.
    regard_state = 0;
  } else if (regard_state > 0) {
    return;
  }
  if (render_state_t* camera = camera_of(*this)) regard_state = regard_state_at(*camera, actor->display_point());
}

bool implement_t::is_regarding() const {
  if (regard_target.expired()) return false;
  // With no holds at all this is true. The holds are only read here; update_regard drops the
  // expired ones.
  return std::all_of(regard_holds.begin(), regard_holds.end(),
                     [](const std::weak_ptr<void>& hold) { return hold.expired(); });
}

void implement_t::update_regard() {
  const std::shared_ptr<actor_t> actor = regard_target.lock();
  render_state_t* camera = camera_of(*this);
  if (!actor || camera == nullptr) return;
  if (any_alive_from_back(regard_holds)) {
    // Forgetting the state makes the camera be measured again after the hold, since it may have
    // been moved away meanwhile.
    regard_state = 0;
    return;
  }
  const D3DXVECTOR3 shown = actor->display_point();
  if (regard_state == 0) regard_state = regard_state_at(*camera, shown);

  D3DXVECTOR3 point = shown;
  D3DXVECTOR3 last(last_target_position[0], last_target_position[1], last_target_position[2]);
  // Without a live mover the actor counts as standing, and the lead is dropped once, so the camera
  // comes back to the actor itself.
  if (!any_alive_from_back(actor->movers)) {
    if (lead_active) {
      std::fill(std::begin(lead_offset), std::end(lead_offset), 0.0f);
      lead_active = false;
      last = shown;
    }
  } else {
    if (!(shown == last)) {
      // The heading comes from the step since the last remembered position. A frame without a step
      // keeps the earlier lead, so the camera does not swing back during a short stop while a
      // mover lives.
      const float yaw = battle::world_vector_angle({shown.x - last.x, shown.y - last.y, shown.z - last.z});
      last = shown;
      // A move straight up or down has no heading: the lead stays as it was.
      if (!std::isnan(yaw)) {
        const point3_t lead = spherical_point(yaw, 0.0f, kLeadDistance);
        lead_offset[0] = lead.x;
        lead_offset[1] = lead.y;
        lead_offset[2] = lead.z;
        lead_active = true;
      }
    }
    if (lead_active) point += D3DXVECTOR3(lead_offset[0], lead_offset[1], lead_offset[2]);
  }
  last_target_position[0] = last.x;
  last_target_position[1] = last.y;
  last_target_position[2] = last.z;

  // Only an approaching camera uses the lead point. Its state stays -1 here even on arrival, so it
  // goes on approaching until a hold or a new regard call has it measured again.
  if (regard_state < 1) {
    approach(*camera, point);
  } else if (!std::isnan(shown.x) && !std::isnan(shown.y) && !std::isnan(shown.z)) {
    // A camera that was on the actor when measured is put on the actor's shown position with zero
    // speeds and no lead.
    camera->move_at(shown, 0.0f, 0.0f, 0.0f);
  }
}

// Gives the screen distance from the camera's look-at point to the focus actor, positive to the
// right and downwards, or zero when either the actor or the camera is missing.
D3DXVECTOR2 implement_t::focus_offset() const {
  const std::shared_ptr<actor_t> actor = focus_actor.lock();
  const render_state_t* camera = camera_of(*this);
  if (!actor || camera == nullptr) return D3DXVECTOR2(0.0f, 0.0f);
  const D3DXVECTOR3 points[2] = {actor->display_point(), current_look_at(*camera)};
  if (points[0] == points[1]) return D3DXVECTOR2(0.0f, 0.0f);
  D3DXVECTOR3 screen[2];
  // The null projection and view matrices count as identity, so current_view.transform alone has
  // to carry world points to clip space.
  D3DXVec3ProjectArray(screen, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &render::current_view.viewport,
                       nullptr, nullptr, &render::current_view.transform, 2);
  return D3DXVECTOR2(screen[0].x - screen[1].x, screen[0].y - screen[1].y);
}

}  // namespace velkor::Interface
