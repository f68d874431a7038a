/*
 * Turns the distance between a point and the camera's present look-at point into a choice of
 * look-at speeds. Measuring from the present point makes repeated approach calls slow the camera
 * as it closes in.
 */
#include "interface/camera/regard_follow.h"

#include <algorithm>
#include <cmath>

#include "scene3d/render_state.h"

namespace velkor::Interface {
namespace {

float distance_between(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}

}  // namespace

// At distance 1.25 the factor is sqrt(0.25) = 0.5. Below 0.3125 the floor of 0.25 takes over, so
// the last stretch does not crawl.
float near_speed_factor(float distance) { return std::max(0.25f, std::sqrt(distance / kFarDistance)); }

D3DXVECTOR3 current_look_at(const render_state_t& camera) { return camera.data->current.camera.target(); }

int regard_state_at(const render_state_t& camera, const D3DXVECTOR3& point) {
  // A NaN distance fails the comparison and gives -1.
  return distance_between(point, current_look_at(camera)) < kOnTargetDistance ? 1 : -1;
}

void approach(render_state_t& camera, const D3DXVECTOR3& point) {
  const D3DXVECTOR3 at = current_look_at(camera);
  if (point == at) return;
  const float d = distance_between(point, at);
  // A point without position (NaN) would leave the camera nowhere for good.
  if (std::isnan(d)) return;
  if (d < kOnTargetDistance) {
    camera.move_at(point, 0.0f, 0.0f, 0.0f);
  } else if (d < kFarDistance) {
    // The camera's near speeds are its default look-at speeds.
    const graphic::raw_camera_t& speeds = *camera.data->camera_speed;
    const float g = near_speed_factor(d);
    camera.move_at(point, g * speeds.targetX, g * speeds.targetY, g * speeds.targetZ);
  } else {
    camera.move_at_default(point);
  }
}

}  // namespace velkor::Interface
