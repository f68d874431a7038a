/*
 * Copies the application's fog, viewport and camera into one shared view. Update takes all three,
 * while CaptureCamera renews the camera alone and relies on the half width from an earlier Update.
 */
#include "effect/resources/billboard_view.h"

#include <cmath>

#include "device/graphics/application/d3d_application.h"

void SBillboardView::Update() {
  fog.Capture();
  if (const D3DApplication* app = g_D3DApplication) {
    const D3DVIEWPORT9& viewport = app->viewport;
    halfWidth = static_cast<float>(viewport.Width) * 0.5f;
    halfHeight = static_cast<float>(viewport.Height) * 0.5f;
    offsetX = static_cast<float>(viewport.X) / halfWidth + 1.0f;
    offsetY = static_cast<float>(viewport.Y) / halfHeight + 1.0f;
  }
  // Must follow the viewport block, because projectionScale is computed from halfWidth.
  CaptureCamera();
  valid = true;
}

void SBillboardView::CaptureCamera() {
  const D3DApplication* app = g_D3DApplication;
  if (app == nullptr) return;
  const D3DXVECTOR3 d = app->at - app->eye;
  distance = D3DXVec3Length(&d);
  yaw = std::atan2(d.x, d.z);
  // Looking down gives a positive pitch: d.y = -1 at distance 2 gives asin(0.5), about 0.52.
  pitch = std::asin(-d.y / distance);
  roll = 0.0f;
  direction = d / distance;
  D3DXVec3Cross(&right, &app->up, &direction);
  const D3DXMATRIX& p = app->projection;
  projectionScale = halfWidth * (p._11 + p._21 + p._31 / p._34 + p._41) / (p._14 + p._24 + 1.0f + p._44);
  viewProj = app->view * app->projection;
}

SBillboardView& GetBillboardView() {
  static SBillboardView view;
  return view;
}
