/*
 * Derives directions from the shared billboard view, read afresh on each call, so a result holds
 * only for the view it was taken from.
 */
#include "effect/library/common/screen_facing_turn.h"

#include "effect/resources/billboard_view.h"

namespace efEffect {

D3DXMATRIX ScreenFacingTurn() {
  const SBillboardView& view = GetBillboardView();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION yaw;
  D3DXQUATERNION pitch;
  D3DXQUATERNION roll;
  D3DXQuaternionRotationAxis(&yaw, &up, view.yaw);
  D3DXQuaternionRotationAxis(&pitch, &view.right, view.pitch);
  D3DXQuaternionRotationAxis(&roll, &view.direction, view.roll);
  D3DXQUATERNION turn;
  // D3DX applies the left factor first: yaw, then pitch, then roll. Swapping factors gives another
  // orientation.
  D3DXQuaternionMultiply(&turn, &yaw, &pitch);
  D3DXQuaternionMultiply(&turn, &turn, &roll);
  D3DXMATRIX facing;
  D3DXMatrixRotationQuaternion(&facing, &turn);
  return facing;
}

D3DXVECTOR3 FlatViewDirection() {
  D3DXVECTOR3 view = GetBillboardView().direction;
  // Flattened before normalising, so a slanted view still gives unit length: (0, -0.6, 0.8)
  // becomes (0, 0, 1).
  view.y = 0.0f;
  D3DXVec3Normalize(&view, &view);
  return view;
}

}  // namespace efEffect
