#pragma once
// An orbit camera as a scene object: look-at point (the centre), yaw and pitch (the rotation),
// distance (the third scale component), follow lags (the colour) and the followed object's id
// (target 0). It hands its values to the field camera and reads them back from it.
#include "scene3d/brannit/object.h"

namespace brannit {

class CCameraObj : public CObject {
 public:
  void SetPosition(float x, float y, float z) override;
  void SetPosition(const float3& p) override;
  const float3* GetPosition() override;
  // Moves the field camera toward this camera's values over its own time.
  void Update(double dt) override;
  void SaveState() override;
  void RestoreState() override;

  virtual void SetTarget(int id);
  virtual int GetTarget();
  virtual void SetEye(float x, float y, float z);
  // Distance, yaw and pitch that put the eye there; an eye on the look-at point gives distance 0
  // and keeps yaw and pitch.
  virtual void SetEye(const float3& eye);
  virtual void SetLookAt(float x, float y, float z);
  virtual void SetLookAt(const float3& at);
  virtual void SetDistance(float distance);
  virtual void SetFollowLag(float position, float yaw, float pitch, float distance);
  virtual void SetFollowLag(const float4* lags);
  // Written into one vector shared by every camera; the next call overwrites it.
  virtual const float3* GetEye();
  virtual const float3* GetLookAt();
  virtual const float* GetDistance();
  virtual const float4* GetFollowLag();
  virtual void SetLookOffset(float x, float y, float z);
  virtual void SetLookOffset(const float3& look);
  virtual const float3* GetLookOffset();
  virtual void SyncFromFieldCamera();

  float saved_view[6] = {};
  float saved_lags[6] = {};
  float3 look_offset{0.0f, 0.0f, 0.0f};
};

}  // namespace brannit
