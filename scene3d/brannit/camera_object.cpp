/*
 * Expresses a camera through the object's general fields: look-at is the center, distance is
 * scale.z, yaw and pitch are rotation.y and rotation.x, and the follow lags are the color. The eye
 * is not stored but computed from these. Update eases the global field camera towards this state,
 * while SaveState and SyncFromFieldCamera read from that field camera.
 */
#include "scene3d/brannit/camera_object.h"

#include <cmath>

#include "model/field_setting.h"

namespace brannit {

void CCameraObj::SetPosition(float x, float y, float z) { SetEye(float3{x, y, z}); }
void CCameraObj::SetPosition(const float3& p) { SetEye(p); }
const float3* CCameraObj::GetPosition() { return GetEye(); }

void CCameraObj::SetTarget(int id) {
  if (targets.empty()) targets.resize(1, 0);
  targets[0] = id;
}

int CCameraObj::GetTarget() { return targets.empty() ? 0 : targets[0]; }

void CCameraObj::SetEye(float x, float y, float z) { SetEye(float3{x, y, z}); }

// Keeps the look-at point and turns the eye into distance, yaw and pitch. With look-at (0, 0, 0)
// and eye (0, 3, -4), dx is 0, dy -3 and dz 4, so distance is 5, yaw atan2(0, 4) = 0 and pitch
// asin(0.6), about 0.64 radians.
void CCameraObj::SetEye(const float3& eye) {
  const float3 c = *GetLookAt();
  const float dx = c.x - eye.x;
  const float dy = c.y - eye.y;
  const float dz = c.z - eye.z;
  SetDistance(std::sqrt(dx * dx + dy * dy + dz * dz));
  const float distance = *GetDistance();
  // Eye and look-at coincide, so there is no direction to derive: the old yaw and pitch stay, and
  // the division by zero below is avoided.
  if (distance == 0.0f) {
    SetRotation(rotation.y, rotation.x, 0.0f);
    return;
  }
  SetRotation(std::atan2(dx, dz), std::asin(-dy / distance), 0.0f);
}

void CCameraObj::SetLookAt(float x, float y, float z) { SetLookAt(float3{x, y, z}); }
void CCameraObj::SetLookAt(const float3& at) { SetCenter(at); }
void CCameraObj::SetDistance(float distance) { SetScale(scale.x, scale.y, distance); }
void CCameraObj::SetFollowLag(float position, float yaw, float pitch, float distance) {
  const float4 lags{position, yaw, pitch, distance};
  SetFollowLag(&lags);
}
void CCameraObj::SetFollowLag(const float4* lags) { SetColor(lags); }

// The result points to one static shared by all cameras, so the next call overwrites it; copy the
// value before then.
const float3* CCameraObj::GetEye() {
  static float3 shared_eye;
  velkor::graphic::raw_camera_t camera;
  const float3 at = *GetLookAt();
  camera.targetX = at.x;
  camera.targetY = at.y;
  camera.targetZ = at.z;
  camera.yaw = rotation.y;
  camera.pitch = rotation.x;
  camera.distance = *GetDistance();
  const D3DXVECTOR3 eye = camera.eye();
  shared_eye = float3{eye.x, eye.y, eye.z};
  return &shared_eye;
}

const float3* CCameraObj::GetLookAt() { return GetCenter(); }
const float* CCameraObj::GetDistance() { return &scale.z; }
const float4* CCameraObj::GetFollowLag() { return GetColor(); }
void CCameraObj::SetLookOffset(float x, float y, float z) { SetLookOffset(float3{x, y, z}); }
void CCameraObj::SetLookOffset(const float3& look) { look_offset = look; }
const float3* CCameraObj::GetLookOffset() { return &look_offset; }

// The look offset goes only into the easing target, so the stored look-at stays unshifted. One
// position lag serves x, y and z.
void CCameraObj::Update(double dt) {
  if ((flags & kActive) == 0) return;
  const double t = GetSpeed() * dt;
  const float3 at = *GetLookAt();
  const float3 shift = *GetLookOffset();
  const float4 lags = *GetFollowLag();
  velkor::graphic::raw_camera_t target;
  target.targetX = at.x + shift.x;
  target.targetY = at.y + shift.y;
  target.targetZ = at.z + shift.z;
  target.yaw = rotation.y;
  target.pitch = rotation.x;
  target.distance = *GetDistance();
  SFieldSetting& field = GlobalFieldSetting();
  field.camera_speed.targetX = lags.x;
  field.camera_speed.targetY = lags.x;
  field.camera_speed.targetZ = lags.x;
  field.camera_speed.yaw = lags.y;
  field.camera_speed.pitch = lags.z;
  field.camera_speed.distance = lags.w;
  field.EaseCamera(t, velkor::field::kFrameUnit, target);
}

// Stores the field camera's current view and lags, not this object's own values.
void CCameraObj::SaveState() {
  const SFieldSetting& field = GlobalFieldSetting();
  const velkor::graphic::raw_camera_t& c = field.camera;
  const velkor::graphic::raw_camera_t& l = field.camera_speed;
  const float view[6] = {c.targetX, c.targetY, c.targetZ, c.yaw, c.pitch, c.distance};
  const float lags[6] = {l.targetX, l.targetY, l.targetZ, l.yaw, l.pitch, l.distance};
  for (int i = 0; i < 6; ++i) {
    saved_view[i] = view[i];
    saved_lags[i] = lags[i];
  }
}

// Changes this object only; the field camera follows through later Update calls. Saved lags 1 and
// 2 are not read, as one position lag covers three axes.
void CCameraObj::RestoreState() {
  SetLookAt(saved_view[0], saved_view[1], saved_view[2]);
  SetRotation(saved_view[3], saved_view[4], 0.0f);
  SetDistance(saved_view[5]);
  SetFollowLag(saved_lags[0], saved_lags[3], saved_lags[4], saved_lags[5]);
}

void CCameraObj::SyncFromFieldCamera() {
  const SFieldSetting& field = GlobalFieldSetting();
  const velkor::graphic::raw_camera_t& c = field.camera;
  const velkor::graphic::raw_camera_t& l = field.camera_speed;
  SetLookAt(c.targetX, c.targetY, c.targetZ);
  SetRotation(c.yaw, c.pitch, 0.0f);
  SetDistance(c.distance);
  SetFollowLag(l.targetX, l.yaw, l.pitch, l.distance);
}

}  // namespace brannit
