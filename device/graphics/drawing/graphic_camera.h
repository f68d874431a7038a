#pragma once
// The camera record of the 3D scenes and the defaults every scene starts from: the camera
// looking at the origin from (0, 100, -100), the projection, the up vector and the view and
// projection matrices built from them.
#include <memory>

#include "device/graphics/drawing/graphic_matrix.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::graphic {

struct raw_camera_t {
  float targetX = 0.0f;
  float targetY = 0.0f;
  float targetZ = 0.0f;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float distance = 0.0f;

  // The camera at `target` that sees it from `reference`.
  static raw_camera_t looking_from(const D3DXVECTOR3& target, const D3DXVECTOR3& reference);
  D3DXVECTOR3 target() const { return D3DXVECTOR3(targetX, targetY, targetZ); }
  // target + spherical_point(yaw, pitch, -distance)
  D3DXVECTOR3 eye() const;
};

struct projection_params_t {
  float fovY;
  float aspect;
  float zNear;
  float zFar;
};

std::shared_ptr<const raw_camera_t> default_camera();
std::shared_ptr<const projection_params_t> default_projection();
const D3DXVECTOR3& up_vector();

// Built once from the defaults above; the projection is scaled so that its _34 is 1, as
// D3D_SetPerspective does.
matrix_handle_t default_view_matrix();
matrix_handle_t default_projection_matrix();

}  // namespace velkor::graphic
