/*
 * Turns camera requests into changes of the render state, with NaN standing for a value not given.
 * Moves and swings are passed to the render state, while single view and perspective values are
 * written into its targets together with their time. The override flags belong to the caller and
 * remember which of those values commands have set.
 */
#include "interface/camera/camera_moves.h"

#include <cmath>

#include "scene3d/render_state.h"

namespace velkor::Interface {
namespace {

using camera_field_t = float graphic::raw_camera_t::*;
using perspective_field_t = float _FLDPERS::*;

// Indexed by the value of view_param_t, so the order here and in the enum must agree; the
// perspective table follows the same rule.
constexpr camera_field_t kViewFields[] = {&graphic::raw_camera_t::yaw, &graphic::raw_camera_t::pitch,
                                          &graphic::raw_camera_t::distance};
constexpr perspective_field_t kPerspectiveFields[] = {&_FLDPERS::fov, &_FLDPERS::aspect};

// A set value marks the parameter as the commands'; a NaN one hands it back to the field once.
float overriding_value(bool& overridden, float value, float field_value) {
  // With a field value of 0.8 and the flag set, a first NaN clears the flag and returns 0.8; a
  // second NaN comes back as NaN, and the caller then changes nothing.
  if (!std::isnan(value)) {
    overridden = true;
  } else if (overridden) {
    overridden = false;
    value = field_value;
  }
  return value;
}

}  // namespace

void look_at(render_state_t& camera, float x, float y, float z, float speed) {
  // One missing coordinate drops the whole move, so a NaN never reaches the camera's point.
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return;
  const D3DXVECTOR3 point(x, y, z);
  if (std::isnan(speed)) {
    camera.move_at_default(point);
  } else {
    camera.move_at_uniform(speed, point);
  }
}

void look_at_cell(render_state_t& camera, battle::float_point_t cell, float height) {
  const battle::world_point_t world = battle::grid_to_world(cell, height);
  // The NaN speed selects the default move.
  look_at(camera, world.x, world.y, world.z, NAN);
}

void look_at_point(render_state_t& camera, battle::grid_point_t point, float height) {
  look_at_cell(camera, battle::grid_point_to_float(point), height);
}

void set_view_param(render_state_t& camera, bool& overridden, view_param_t param, float value, float time) {
  const camera_field_t field = kViewFields[static_cast<int>(param)];
  render_state_t::data_t& data = *camera.data;
  // Comes before the NaN test because it may replace a NaN with the field's value and clear the
  // flag.
  value = overriding_value(overridden, value, data.base.camera.*field);
  if (std::isnan(value)) return;
  // The default is looked up per parameter, so one NaN time can mean a different time for each
  // value of a command.
  if (std::isnan(time)) time = (*data.camera_speed).*field;
  // Called only once a value is certain, so a request that changes nothing does not finish a
  // swing.
  graphic::raw_camera_t& target = data.finish_swing();
  target.*field = value;
  data.current.camera_speed.*field = time;
}

void set_perspective_param(render_state_t& camera, bool& overridden, perspective_param_t param, float value,
                           float time) {
  const perspective_field_t field = kPerspectiveFields[static_cast<int>(param)];
  render_state_t::data_t& data = *camera.data;
  value = overriding_value(overridden, value, data.base.perspective.*field);
  if (std::isnan(value)) return;
  // The default comes from the same field of the perspective speeds as the value being set.
  if (std::isnan(time)) time = (*data.perspective_speed).*field;
  (*make_perspective_unique(data.target_perspective)).*field = value;
  data.current.perspective_speed.*field = time;
}

void set_view_vector(render_state_t& camera, float first, float second, float distance, float speed) {
  if (std::isnan(first) || std::isnan(second) || std::isnan(distance)) return;
  if (std::isnan(speed)) {
    const graphic::raw_camera_t& defaults = *camera.data->camera_speed;
    camera.swing(first, second, distance, defaults.targetX, defaults.targetY, defaults.targetZ);
  } else {
    camera.swing(first, second, distance, speed, speed, speed);
  }
}

void shake(render_state_t& camera, float strength, double duration) {
  // Added to the list, so shakes that are already there stay.
  camera.data->shakes.push_back({strength, strength, 0.0, duration});
}

}  // namespace velkor::Interface
