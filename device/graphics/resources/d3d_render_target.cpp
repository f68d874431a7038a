/*
 * Switches drawing between a texture and the back buffer, and keeps the application's viewport in
 * step with the device's.
 */
#include "device/graphics/resources/d3d_render_target.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

HRESULT D3D_SetRenderTarget(D3DTexture* target) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->device) return E_FAIL;
  IDirect3DDevice9Ex* device = app->device.get();
  ComPtr<IDirect3DSurface9> surface;
  // Stays E_FAIL for a cube texture or one without a device texture, as Texture2D gives null for
  // both; the current target is then left as it was.
  HRESULT hr = E_FAIL;
  if (target == nullptr) {
    hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put());
  } else if (IDirect3DTexture9* texture = target->Texture2D()) {
    hr = texture->GetSurfaceLevel(0, surface.put());
  }
  if (SUCCEEDED(hr)) hr = device->SetRenderTarget(0, surface.get());
  // The change of target resets the device's viewport to the whole target: keep what it now is.
  device->GetViewport(&app->viewport);
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetRenderTarget", GetErrorText(static_cast<uint32_t>(hr)));
  return hr;
}
