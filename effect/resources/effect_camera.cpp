/*
 * Plays a key curve into the current key and turns that key into a device view. Advance writes the
 * blended key, and Apply, called after it, builds the eye from that key and then has the billboard
 * view capture the same camera. Both work on the one camera GetEffectCamera returns.
 */
#include "effect/resources/effect_camera.h"

#include "device/graphics/application/d3d_application.h"
#include "effect/resources/billboard_view.h"

namespace {

enum KeyValue { kTargetX = 0, kUpX = 6, kYaw = 9, kPitch = 10, kDistance = 12 };

D3DXVECTOR3 VectorAt(const SEffectCameraKey& key, int first) {
  return D3DXVECTOR3(key.values[first], key.values[first + 1], key.values[first + 2]);
}

}  // namespace

void SEffectCamera::Advance(double dt) {
  if (duration == 0.0) return;
  elapsed += dt;
  double position = elapsed / duration;
  if (easing != nullptr) position = easing(position);
  EvaluateKeyframeCurve(curve, position, &current);
  // The last key stays in `current`, so Apply goes on holding the final view after the movement
  // ends.
  if (position >= 1.0) duration = 0.0;
}

void SEffectCamera::Apply() {
  if (users == 0 || curve.keys.empty()) return;
  const D3DXVECTOR3 target = VectorAt(current, kTargetX);
  const D3DXVECTOR3 up = VectorAt(current, kUpX);
  D3DXMATRIX back, pitch, yaw, place;
  D3DXMatrixTranslation(&back, 0.0f, 0.0f, -current.values[kDistance]);
  D3DXMatrixRotationX(&pitch, current.values[kPitch]);
  D3DXMatrixRotationY(&yaw, current.values[kYaw]);
  D3DXMatrixTranslation(&place, target.x, target.y, target.z);
  // Row vectors apply the left matrix first: step back, pitch, yaw, then move to the target. With
  // no angles, distance 10 and target (5, 0, 0), the eye lands at (5, 0, -10).
  const D3DXMATRIX m = back * pitch * yaw * place;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 eye;
  D3DXVec3TransformCoord(&eye, &origin, &m);
  D3D_SetView(&eye, &target, &up);
  GetBillboardView().CaptureCamera();
}

void SEffectCamera::Reset() { *this = SEffectCamera{}; }

SEffectCamera& GetEffectCamera() {
  static SEffectCamera camera;
  return camera;
}
