/*
 * Converts a target and a viewing point into yaw, pitch and distance, computes the eye from such a
 * record, and supplies the scene defaults. Each default is made on first use and then shared; the
 * view matrix is built from default_camera and up_vector, the projection matrix from
 * default_projection.
 */
#include "device/graphics/drawing/graphic_camera.h"

#include <cmath>

#include "vlib/math/small_math.h"

namespace velkor::graphic {

raw_camera_t raw_camera_t::looking_from(const D3DXVECTOR3& target, const D3DXVECTOR3& reference) {
  // Points from the reference to the target. For the default camera it is (0, -100, 100), with
  // length about 141.4, yaw 0 and pitch asin(0.707), which is pi / 4.
  const D3DXVECTOR3 v = target - reference;
  const float length = D3DXVec3Length(&v);
  raw_camera_t camera;
  camera.targetX = target.x;
  camera.targetY = target.y;
  camera.targetZ = target.z;
  camera.yaw = std::atan2(v.x, v.z);
  // When target and reference coincide the length is 0, and the fixed pitch avoids dividing by it.
  camera.pitch = length == 0.0f ? D3DX_PI / 2 : std::asin(-v.y / length);
  camera.distance = length;
  return camera;
}

D3DXVECTOR3 raw_camera_t::eye() const {
  // The distance is negated because the eye lies behind the target, against the viewing direction.
  const point3_t offset = spherical_point(yaw, pitch, -distance);
  return D3DXVECTOR3(targetX + offset.x, targetY + offset.y, targetZ + offset.z);
}

std::shared_ptr<const raw_camera_t> default_camera() {
  static const auto camera = std::make_shared<const raw_camera_t>(
      raw_camera_t::looking_from(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 100.0f, -100.0f)));
  return camera;
}

std::shared_ptr<const projection_params_t> default_projection() {
  static const auto projection =
      std::make_shared<const projection_params_t>(projection_params_t{D3DX_PI / 4, 1.0f, 1.0f, 2000.0f});
  return projection;
}

const D3DXVECTOR3& up_vector() {
  static const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  return up;
}

matrix_handle_t default_view_matrix() {
  static const matrix_handle_t view = [] {
    auto matrix = std::make_shared<D3DXMATRIXA16>();
    const raw_camera_t& camera = *default_camera();
    const D3DXVECTOR3 eye = camera.eye();
    const D3DXVECTOR3 target = camera.target();
    D3DXMatrixLookAtLH(matrix.get(), &eye, &target, &up_vector());
    return matrix;
  }();
  return view;
}

matrix_handle_t default_projection_matrix() {
  static const matrix_handle_t projection = [] {
    auto matrix = std::make_shared<D3DXMATRIXA16>();
    const projection_params_t& params = *default_projection();
    D3DXMatrixPerspectiveFovLH(matrix.get(), params.fovY, params.aspect, params.zNear, params.zFar);
    const float w = matrix->_34;
    // The factor cancels in the perspective divide, so only the scale of w changes, not where
    // points land.
    if (w != 0.0f && w != 1.0f) *matrix = *matrix * (1.0f / w);
    return matrix;
  }();
  return projection;
}

}  // namespace velkor::graphic
