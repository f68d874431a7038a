/*
 * Resets an existing device under the device lock. Registered resources release what they hold,
 * the device is reset with the new or current parameters, and the resources are restored in a
 * different order from their release. Callbacks bracket the whole sequence.
 */
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/application/device_lock.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

template <class Registry>
void ReleaseAll(Registry& registry) {
  for (D3DDeviceResource* resource : registry) resource->ReleaseForReset();
}

template <class Registry>
HRESULT RestoreAll(Registry& registry) {
  // Stops at the first failure, leaving the remaining resources unrestored; the caller then skips
  // the later registries too.
  for (D3DDeviceResource* resource : registry) {
    const HRESULT hr = resource->RestoreAfterReset();
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

}  // namespace

HRESULT D3DApplication::Reset(D3DPRESENT_PARAMETERS* params) {
  DeviceLockGuard lock(g_DeviceLock);
  if (!device) {
    LogPrintf("%s: %s", "D3DApplication::Reset", GetErrorText(static_cast<uint32_t>(E_FAIL)));
    return E_FAIL;
  }
  HRESULT hr = device->TestCooperativeLevel();
  // Only a lost device ends here; other results, such as D3DERR_DEVICENOTRESET, go on to the
  // reset.
  if (hr == D3DERR_DEVICELOST) {
    LogPrintf("%s: %s", "D3DApplication::Reset", GetErrorText(static_cast<uint32_t>(hr)));
    return hr;
  }
  RunD3DResetCallbacks(0, 0);
  ReleaseAll(D3DEffectSet());
  ReleaseAll(D3DSurfaceSet());
  ReleaseAll(D3DPlaneList());
  ReleaseAll(D3DTextureSet());
  extra.reset();
  if (params) present = *params;

  D3DDISPLAYMODEEX mode = D3DApp::FullscreenMode(present);
  hr = device->ResetEx(&present, present.Windowed ? nullptr : &mode);
  if (SUCCEEDED(hr)) hr = RestoreAll(D3DEffectSet());
  if (SUCCEEDED(hr)) hr = RestoreAll(D3DTextureSet());
  if (SUCCEEDED(hr)) hr = RestoreAll(D3DPlaneList());
  if (SUCCEEDED(hr)) hr = RestoreAll(D3DSurfaceSet());
  int succeeded = 0;
  if (SUCCEEDED(hr)) {
    D3DApp::LogDisplayMode();
    succeeded = 1;
  } else {
    LogPrintf("%s: %s", "D3DApplication::Reset", GetErrorText(static_cast<uint32_t>(hr)));
  }
  // Runs after a failure too, with 0 as second argument, so every starting callback round gets its
  // closing one.
  RunD3DResetCallbacks(1, succeeded);
  return hr;
}
