/*
 * Keeps four process-wide registries, each built on first use, and adds or removes a resource in
 * the one its kind selects while holding the device lock. The accessors themselves lock nothing.
 */
#include "device/graphics/application/d3d_resource_registry.h"

#include "device/graphics/application/device_lock.h"

D3DResourceSet& D3DTextureSet() {
  static D3DResourceSet set;
  return set;
}

D3DResourceSet& D3DSurfaceSet() {
  static D3DResourceSet set;
  return set;
}

D3DResourceList& D3DPlaneList() {
  static D3DResourceList list;
  return list;
}

D3DResourceSet& D3DEffectSet() {
  static D3DResourceSet set;
  return set;
}

namespace {

// Plane has to be handled before this call, since any kind but Texture and Surface gets the effect
// set.
D3DResourceSet& SetOf(D3DResourceKind kind) {
  switch (kind) {
    case D3DResourceKind::Texture:
      return D3DTextureSet();
    case D3DResourceKind::Surface:
      return D3DSurfaceSet();
    default:
      return D3DEffectSet();
  }
}

}  // namespace

void RegisterD3DResource(D3DResourceKind kind, D3DDeviceResource* resource) {
  DeviceLockGuard lock(g_DeviceLock);
  if (kind == D3DResourceKind::Plane) {
    D3DPlaneList().push_front(resource);
  } else {
    SetOf(kind).insert(resource);
  }
}

void UnregisterD3DResource(D3DResourceKind kind, D3DDeviceResource* resource) {
  DeviceLockGuard lock(g_DeviceLock);
  if (kind == D3DResourceKind::Plane) {
    // Removes every entry equal to the pointer, whereas a set holds it at most once.
    D3DPlaneList().remove(resource);
  } else {
    SetOf(kind).erase(resource);
  }
}
