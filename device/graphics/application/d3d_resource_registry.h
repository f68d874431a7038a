#pragma once
// The process-wide registries of device resources: the texture set, the surface set, the plane
// list (newest plane first) and the effect set. They hold non-owning pointers; each resource
// registers itself when it is made and unregisters when it is destroyed, so that the device
// reset can release and rebuild it and the teardown can destroy what is left.
#include <list>
#include <unordered_set>

#include "platform/gfx/d3d9/hresult.h"

// What the reset and the teardown ask of a registered resource.
class D3DDeviceResource {
 public:
  // Before the device reset: let go of what lives in the default pool, keeping what rebuilds it.
  virtual void ReleaseForReset() = 0;
  // After a successful reset: rebuild it. A failure is logged by the resource and stops the
  // restoring of everything after it.
  virtual HRESULT RestoreAfterReset() = 0;
  // Drops one reference and returns the count left; at 0 the resource has unregistered itself
  // and is gone.
  virtual int DropReference() = 0;

 protected:
  ~D3DDeviceResource() = default;
};

enum class D3DResourceKind { Texture, Surface, Plane, Effect };

using D3DResourceSet = std::unordered_set<D3DDeviceResource*>;
using D3DResourceList = std::list<D3DDeviceResource*>;

// Both take the device lock. A plane goes to the front of the plane list.
void RegisterD3DResource(D3DResourceKind kind, D3DDeviceResource* resource);
void UnregisterD3DResource(D3DResourceKind kind, D3DDeviceResource* resource);

// The registries themselves; walk them under the device lock.
D3DResourceSet& D3DTextureSet();
D3DResourceSet& D3DSurfaceSet();
D3DResourceList& D3DPlaneList();
D3DResourceSet& D3DEffectSet();
