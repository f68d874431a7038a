#pragma once
// While alive, the device looks through the ambient scene's camera with its own projection; the
// world, view and projection in force before, with their cached camera, come back at the end.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct SSceneCamera;

// The device's look-at camera from the slerped orientation: eye at the origin, target and up
// from the third and second columns of the rotation.
void ApplySceneCamera(const SSceneCamera& camera);

class CSceneViewScope {
 public:
  CSceneViewScope();
  ~CSceneViewScope();
  CSceneViewScope(const CSceneViewScope&) = delete;
  CSceneViewScope& operator=(const CSceneViewScope&) = delete;

 private:
  bool saved_ = false;
  D3DXMATRIX world_, view_, projection_;
  D3DXVECTOR3 eye_, at_, up_;
  float fovY_ = 0.0f, aspect_ = 0.0f, zNear_ = 0.0f, zFar_ = 0.0f;
};

}  // namespace efEffect
