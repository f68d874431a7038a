/*
 * Swaps the application's view and projection for the scene's and puts the old ones back when the
 * scope ends. The constructor saves first, then sets the camera and the projection;
 * PrepareEffectView comes last at both ends, once the transforms are in place. Scopes that overlap
 * must end in reverse order, or an outer state would be overwritten.
 */
#include "effect/scene/scene_view_scope.h"

#include "device/graphics/application/d3d_application.h"
#include "effect/effect_screen_steps.h"
#include "effect/scene/scene_info.h"

namespace efEffect {

namespace {

constexpr float kSceneNear = 1.0f;
constexpr float kSceneFar = 2000.0f;

float ScreenAspect(const D3DApplication& app) {
  const float height = static_cast<float>(app.present.BackBufferHeight);
  // A back buffer of 1600 by 900 gives about 1.78; a height of 0 gives 1 instead of a division by
  // zero.
  return height > 0.0f ? static_cast<float>(app.present.BackBufferWidth) / height : 1.0f;
}

}  // namespace

void ApplySceneCamera(const SSceneCamera& camera) {
  D3DXQUATERNION from, to, q;
  D3DXQuaternionRotationYawPitchRoll(&from, camera.fromYaw, camera.fromPitch, camera.fromRoll);
  D3DXQuaternionRotationYawPitchRoll(&to, camera.toYaw, camera.toPitch, camera.toRoll);
  // A duration of 0 goes straight to the target and avoids 0 / 0; otherwise 0.5 of 2 seconds gives
  // 0.25.
  const double t = camera.duration == 0.0 ? 1.0 : camera.elapsed / camera.duration;
  D3DXQuaternionSlerp(&q, &from, &to, static_cast<float>(t));
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 target(m._13, m._23, m._33);
  const D3DXVECTOR3 up(m._12, m._22, m._32);
  D3D_SetView(&eye, &target, &up);
}

CSceneViewScope::CSceneViewScope() {
  if (D3DApplication* app = g_D3DApplication) {
    // Without an application this stays false, so the destructor never restores members that were
    // not filled.
    saved_ = true;
    world_ = app->world;
    view_ = app->view;
    projection_ = app->projection;
    eye_ = app->eye;
    at_ = app->at;
    up_ = app->up;
    fovY_ = app->fovY;
    aspect_ = app->aspect;
    zNear_ = app->zNear;
    zFar_ = app->zFar;
  }
  const SSceneCamera& camera = GetSceneCamera();
  ApplySceneCamera(camera);
  if (D3DApplication* app = g_D3DApplication) {
    D3D_SetPerspective(camera.fov == 0.0f ? kSceneDefaultFov : camera.fov, ScreenAspect(*app), kSceneNear,
                       kSceneFar);
  }
  PrepareEffectView();
}

CSceneViewScope::~CSceneViewScope() {
  if (D3DApplication* app = g_D3DApplication; app != nullptr && saved_) {
    D3D_SetTransform(D3DTS_WORLD, &world_);
    D3D_SetTransform(D3DTS_VIEW, &view_);
    D3D_SetTransform(D3DTS_PROJECTION, &projection_);
    // These cached values need restoring as well as the matrices, since code such as the particle
    // spawning reads at directly.
    app->eye = eye_;
    app->at = at_;
    app->up = up_;
    app->fovY = fovY_;
    app->aspect = aspect_;
    app->zNear = zNear_;
    app->zFar = zFar_;
  }
  PrepareEffectView();
}

}  // namespace efEffect
