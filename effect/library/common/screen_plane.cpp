/*
 * Builds a rotation from the application's current camera vectors, and falls back to identity when
 * they cannot define one.
 */
#include "effect/library/common/screen_plane.h"

#include "device/graphics/application/d3d_application.h"
#include "model/geometry_helpers.h"

namespace efEffect {

D3DXMATRIX ScreenPlaneTurn() {
  D3DXMATRIX turn;
  D3DXMatrixIdentity(&turn);
  if (g_D3DApplication == nullptr) return turn;
  D3DXVECTOR3 look = g_D3DApplication->lookDir;
  D3DXVECTOR3 up = g_D3DApplication->up;
  // A camera not yet placed has no direction to turn onto.
  if (D3DXVec3LengthSq(&look) == 0.0f || D3DXVec3LengthSq(&up) == 0.0f) return turn;
  // Only the local copies are normalised, so the camera keeps its own vectors; the zero-length
  // test above must come first.
  D3DXVec3Normalize(&look, &look);
  D3DXVec3Normalize(&up, &up);
  const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
  const D3DXVECTOR3 localUp(0.0f, 1.0f, 0.0f);
  AlignRotation(&turn, &forward, &localUp, &look, &up);
  return turn;
}

}  // namespace efEffect
