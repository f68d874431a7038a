/*
 * Reads the device's view once per render and keeps the camera values derived from it.
 * refresh_view() captures first and stops there if nothing changed, so the angles, directions and
 * serial date from the last change, while the capture itself is new each time.
 */
#include "scene3d/render_view.h"

#include <cmath>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"

namespace velkor::render {

view_t current_view;

view_capture_t::view_capture_t() {
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&transform);
}

void view_capture_t::capture() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device != nullptr) {
    device->GetViewport(&viewport);
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
  }
  D3DXMatrixIdentity(&world);
  D3DXMatrixMultiply(&transform, &view, &projection);
  D3DXMatrixMultiply(&transform, &transform, &world);
}

view_t::view_t() { D3DXMatrixIdentity(&transform); }

namespace {

bool same_viewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
         a.MaxZ == b.MaxZ;
}

D3DXVECTOR3 normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

}  // namespace

void view_t::refresh_view() {
  capture.capture();
  // Compares bytes, so 0 and -0 count as different; that costs only an extra refresh.
  if (std::memcmp(&capture.transform, &transform, sizeof transform) == 0 && same_viewport(capture.viewport, viewport)) {
    return;
  }
  transform = capture.transform;
  viewport = capture.viewport;
  if (++serial == 0) ++serial;

  // Without an application record the earlier eye and look-at point stay and are used below.
  if (const D3DApplication* app = g_D3DApplication) {
    perspective[0] = app->fovY;
    perspective[1] = app->aspect;
    perspective[2] = app->zNear;
    perspective[3] = app->zFar;
    eye = app->eye;
    at = app->at;
    up = app->up;
  }
  const D3DXVECTOR3 d = at - eye;
  dis = D3DXVec3Length(&d);
  // With d = (0, -3, 4), dis is 5, angle asin(0.6), about 0.64, and flat_forward (0, 0, 1). An eye
  // on the look-at point gives a quarter turn instead of a division by zero.
  angle = dis == 0.0f ? 1.5707964f : std::asin(-d.y / dis);
  axis = std::atan2(d.x, d.z);
  forward = normalised(d);
  flat_forward = normalised(D3DXVECTOR3(d.x, 0.0f, d.z));
}

}  // namespace velkor::render
