/*
 * Walks the plane list under the device lock, once to run update callbacks and once to draw the
 * overlay planes.
 */
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/application/device_lock.h"

namespace {

D3DPlane* FirstPending() {
  for (D3DDeviceResource* resource : D3DPlaneList()) {
    auto* plane = static_cast<D3DPlane*>(resource);
    if ((plane->flags & D3DPlane::kUpdatePending) != 0) return plane;
  }
  return nullptr;
}

}  // namespace

void UpdatePlaneList(double dt) {
  DeviceLockGuard lock(g_DeviceLock);
  for (D3DDeviceResource* resource : D3DPlaneList()) {
    auto* plane = static_cast<D3DPlane*>(resource);
    if (plane->updateCallback != nullptr) plane->flags |= D3DPlane::kUpdatePending;
  }
  // From the head again after every call: a callback may add or remove planes.
  while (D3DPlane* plane = FirstPending()) {
    // Cleared before the call, so a failing callback isn't run again in this walk. A plane added
    // by a callback starts without the flag and waits for the next walk.
    plane->flags &= ~D3DPlane::kUpdatePending;
    plane->Update(dt);
  }
}

void DrawTopLevelPlanes() {
  DeviceLockGuard lock(g_DeviceLock);
  for (D3DDeviceResource* resource : D3DPlaneList()) {
    auto* plane = static_cast<D3DPlane*>(resource);
    // Sets the plane's blend factors only; enabling alpha blending is left to the caller.
    if ((plane->flags & D3DPlane::kTopLevel) != 0) plane->Draw(true);
  }
}
