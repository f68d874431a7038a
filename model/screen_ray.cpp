/*
 * Turns a pixel into a view-space direction by undoing the projection, then carries it and the eye
 * through the inverse of world x view. The ray is therefore in the space the world matrix starts
 * from.
 */
#include "model/screen_ray.h"

#include "device/graphics/application/d3d_application.h"

bool ScreenPointToRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, int x, int y,
                      const platform::win::RECT* rect) {
  const D3DApplication* app = g_D3DApplication;
  if (app == nullptr) return false;
  float width;
  float height;
  if (rect != nullptr) {
    width = static_cast<float>(rect->right - rect->left);
    height = static_cast<float>(rect->bottom - rect->top);
  } else {
    width = static_cast<float>(app->present.BackBufferWidth);
    height = static_cast<float>(app->present.BackBufferHeight);
  }
  // Pixel 600 of 800 becomes 0.5 before the division by the projection's scale.
  const float nx = (2.0f * static_cast<float>(x) / width - 1.0f) / app->projection._11;
  // Negated because screen y grows downwards.
  const float ny = -(2.0f * static_cast<float>(y) / height - 1.0f) / app->projection._22;

  D3DXMATRIX worldView;
  D3DXMatrixMultiply(&worldView, &app->world, &app->view);
  D3DXMATRIX inverse;
  if (D3DXMatrixInverse(&inverse, nullptr, &worldView) == nullptr) return false;

  // Transforms (nx, ny, 1) without the translation row, which alone is the eye position.
  direction->x = nx * inverse._11 + ny * inverse._21 + inverse._31;
  direction->y = nx * inverse._12 + ny * inverse._22 + inverse._32;
  direction->z = nx * inverse._13 + ny * inverse._23 + inverse._33;
  *origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
  return true;
}
