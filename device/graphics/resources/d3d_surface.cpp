/*
 * Keeps a stand-alone device surface alive by reference count and carries it across a device
 * reset. ReleaseForReset drops the surface but leaves its description, from which
 * RestoreAfterReset makes an empty one of the same kind.
 */
#include "device/graphics/resources/d3d_surface.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/device_lock.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

D3DSurface::D3DSurface() { RegisterD3DResource(D3DResourceKind::Surface, this); }

D3DSurface::~D3DSurface() {
  DeviceLockGuard lock(g_DeviceLock);
  surface.reset();
  name.reset();
  UnregisterD3DResource(D3DResourceKind::Surface, this);
}

int D3DSurface::Release() {
  DeviceLockGuard lock(g_DeviceLock);
  // Held in a local because refCount is gone once the object is deleted.
  const int left = --refCount;
  if (left == 0) delete this;
  return left;
}

void D3DSurface::ReleaseForReset() {
  // Surfaces in the default pool must be released before the device can be reset; those in other
  // pools are kept.
  if (pool == D3DPOOL_DEFAULT) surface.reset();
}

HRESULT D3DSurface::RestoreAfterReset() {
  // A surface whose creator never described it has nothing to rebuild.
  if (pool != D3DPOOL_DEFAULT || surface || width == 0 || height == 0) return D3D_OK;
  IDirect3DDevice9Ex* device = g_D3DApplication ? g_D3DApplication->device.get() : nullptr;
  if (!device) return E_FAIL;
  HRESULT hr;
  // The two -1 marks choose the kind: both -1 is offscreen plain, `discard` 0 or 1 is
  // depth-stencil whatever `lockable` holds, and `lockable` alone is a render target.
  if (lockable == -1 && discard == -1) {
    hr = device->CreateOffscreenPlainSurface(width, height, format, pool, surface.put(), nullptr);
  } else if (discard != -1) {
    hr = device->CreateDepthStencilSurface(width, height, format, multiSampleType,
                                           multiSampleQuality, discard, surface.put(), nullptr);
  } else {
    hr = device->CreateRenderTarget(width, height, format, multiSampleType, multiSampleQuality,
                                    lockable, surface.put(), nullptr);
  }
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DSurface::Restore", GetErrorText(static_cast<uint32_t>(hr)),
              name ? name->c_str() : "no name");
  }
  return hr;
}
