/*
 * Limits a depth by running a line from the eye through a screen point to a horizontal plane and
 * projecting the hit back to the screen. ForHeight copies the camera and plane, so Limit does not
 * follow later camera changes.
 */
#include "model/articulated/ground_depth.h"

#include "device/graphics/application/d3d_application.h"

namespace articulated {

namespace {

struct KeptGround {
  bool built = false;
  float height = 0.0f;
  D3DXPLANE plane;
};

// Keeps just the last height's plane; a call with another height overwrites what the returned
// reference shows, so the caller copies it.
const D3DXPLANE& GroundPlane(float height) {
  static KeptGround kept;
  if (!kept.built || kept.height != height) {
    const D3DXVECTOR3 point(0.0f, height, 0.0f);
    const D3DXVECTOR3 normal(0.0f, 1.0f, 0.0f);
    D3DXPlaneFromPointNormal(&kept.plane, &point, &normal);
    kept.height = height;
    kept.built = true;
  }
  return kept.plane;
}

}  // namespace

std::optional<CGroundDepth> CGroundDepth::ForHeight(float height) {
  const D3DApplication* app = g_D3DApplication;
  if (!app || !(app->eye.y > app->at.y) || !app->hasScreenToWorld) return std::nullopt;
  CGroundDepth limit;
  limit.ground_ = GroundPlane(height);
  limit.eye_ = app->eye;
  limit.worldToScreen_ = app->worldToScreen;
  limit.screenToWorld_ = app->screenToWorld;
  return limit;
}

float CGroundDepth::Limit(float x, float y, float z) const {
  const D3DXVECTOR3 screen(x, y, z);
  D3DXVECTOR3 world;
  D3DXVec3TransformCoord(&world, &screen, &screenToWorld_);
  D3DXVECTOR3 on_ground;
  // A line parallel to the plane has no hit, and the depth stays as given.
  if (!D3DXPlaneIntersectLine(&on_ground, &ground_, &eye_, &world)) return z;
  D3DXVECTOR3 ground_on_screen;
  D3DXVec3TransformCoord(&ground_on_screen, &on_ground, &worldToScreen_);
  return ground_on_screen.z < z ? ground_on_screen.z : z;
}

}  // namespace articulated
