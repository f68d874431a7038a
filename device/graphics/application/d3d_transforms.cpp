/*
 * Stores the application's copies of the transforms, camera and viewport, passes them to the
 * Direct3D device, and derives the screen matrices from the copies. The setters store first, so
 * the copies hold even without a device. They do not refresh the derived values:
 * D3D_UpdateScreenTransform has to run after the view, projection or viewport changes.
 */
#include "device/graphics/application/d3d_application.h"

void D3D_SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !matrix) return;
  // Other types go to the device without a copy. Setting the view here leaves eye, at and up as
  // they were.
  switch (type) {
    case D3DTS_VIEW:
      app->view = *matrix;
      break;
    case D3DTS_PROJECTION:
      app->projection = *matrix;
      break;
    case D3DTS_WORLD:
      app->world = *matrix;
      break;
    default:
      break;
  }
  if (app->device) app->device->SetTransform(type, matrix);
}

void D3D_SetViewport(const D3DVIEWPORT9* viewport) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !viewport) return;
  app->viewport = *viewport;
  if (app->device) app->device->SetViewport(viewport);
}

HRESULT D3D_SetPerspective(float fovY, float aspect, float zNear, float zFar) {
  D3DApplication* app = g_D3DApplication;
  if (!app) return E_FAIL;
  app->fovY = fovY;
  app->aspect = aspect;
  app->zNear = zNear;
  app->zFar = zFar;
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, fovY, aspect, zNear, zFar);
  // Scaled so that w comes out as the view depth.
  const float w = projection._34;
  // Scaling every element leaves projected points where they were, since x, y, z and w all change
  // by the same factor.
  if (w != 0.0f && w != 1.0f) {
    const float scale = 1.0f / w;
    for (auto& row : projection.m) {
      for (float& element : row) element *= scale;
    }
  }
  app->projection = projection;
  return app->device ? app->device->SetTransform(D3DTS_PROJECTION, &projection) : E_FAIL;
}

void D3D_SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !eye || !at || !up) return;
  app->eye = *eye;
  app->at = *at;
  app->up = *up;
  D3DXMatrixLookAtLH(&app->view, eye, at, up);
  if (app->device) app->device->SetTransform(D3DTS_VIEW, &app->view);
}

void D3D_UpdateScreenTransform() {
  D3DApplication* app = g_D3DApplication;
  if (!app) return;
  const D3DVIEWPORT9& v = app->viewport;
  const D3DXMATRIX& p = app->projection;
  const float halfWidth = static_cast<float>(v.Width) / 2.0f;
  const float halfHeight = static_cast<float>(v.Height) / 2.0f;

  D3DXVECTOR3 look;
  // Taken from eye and at, not from the view matrix, so a view set through D3D_SetTransform does
  // not change it.
  D3DXVec3Subtract(&look, &app->at, &app->eye);
  D3DXVec3Normalize(&app->lookDir, &look);

  // x after the perspective divide of the point (1, 1, 1/_34), scaled to pixels.
  app->unitScale =
      (p._11 + p._21 + p._31 / p._34 + p._41) / (p._14 + p._24 + 1.0f + p._44) * halfWidth;

  app->toScreen = D3DXMATRIX();
  // For an 800 by 600 viewport at (0, 0), x from -1 to 1 maps to 0 to 800, and y from 1 down to -1
  // maps to 0 to 600.
  app->toScreen._11 = halfWidth;
  app->toScreen._22 = -halfHeight;
  app->toScreen._33 = v.MaxZ - v.MinZ;
  app->toScreen._41 = static_cast<float>(v.X) + halfWidth;
  app->toScreen._42 = static_cast<float>(v.Y) + halfHeight;
  app->toScreen._43 = v.MinZ;
  app->toScreen._44 = 1.0f;

  D3DXMatrixMultiply(&app->viewProj, &app->view, &app->projection);
  D3DXMatrixMultiply(&app->worldToScreen, &app->viewProj, &app->toScreen);
  // A singular matrix has no inverse, so check hasScreenToWorld before using screenToWorld.
  app->hasScreenToWorld =
      D3DXMatrixInverse(&app->screenToWorld, nullptr, &app->worldToScreen) != nullptr;
}
