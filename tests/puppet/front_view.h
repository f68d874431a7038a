#pragma once
// The view the placement tests capture: a 32 x 32 viewport, a quarter-turn field of view, the
// eye 10 units in front of the point (0, 1, 0) and looking at it.
#include "device/graphics/application/d3d_application.h"
#include "scene3d/render_view.h"

namespace puppet_test {

// False when the projection could not be set.
inline bool capture_front_view(velkor::render::view_capture_t& view) {
  const D3DVIEWPORT9 viewport{0, 0, 32, 32, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  if (D3D_SetPerspective(D3DX_PI / 2, 1.0f, 1.0f, 100.0f) != D3D_OK) return false;
  const D3DXVECTOR3 eye(0.0f, 1.0f, -10.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
  view.capture();
  return true;
}

}  // namespace puppet_test
