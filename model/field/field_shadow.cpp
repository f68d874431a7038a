/*
 * Builds and frees the object that owns the shadow map's resources. Create hands out an object
 * only once its effect has loaded; CreateTargets then fills the texture and depth slots and may be
 * called again, because each slot is released before it is refilled. The destructor gives back
 * whatever the slots hold and skips null ones, so an object whose targets were never made, or only
 * partly made, can still be destroyed.
 */
#include "model/field/field_shadow.h"

#include <memory>
#include <new>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_surface.h"
#include "device/graphics/resources/d3d_texture.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"
#include "vlib/text/error_text.h"

namespace {

// The first of the float formats that the adapter renders to as a texture.
HRESULT ShadowMapFormat(D3DFORMAT* format) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->d3d) return E_FAIL;
  D3DDISPLAYMODE mode{};
  if (g_D3DApplication->device) g_D3DApplication->device->GetDisplayMode(0, &mode);
  HRESULT hr = E_FAIL;
  for (D3DFORMAT candidate : {D3DFMT_R16F, D3DFMT_R32F}) {
    hr = g_D3DApplication->d3d->CheckDeviceFormat(g_D3DApplication->adapter, D3DDEVTYPE_HAL, mode.Format,
                                                  D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, candidate);
    if (SUCCEEDED(hr)) {
      *format = candidate;
      return hr;
    }
  }
  // When both formats are refused, the caller gets the error of the last check, the one for
  // D3DFMT_R32F.
  return hr;
}

template <typename T>
void ReleaseSlot(T*& slot) {
  if (slot != nullptr) slot->Release();
  slot = nullptr;
}

}  // namespace

SFieldShadow::SFieldShadow() {
  D3DXMatrixIdentity(&light_projection);
  D3DXMatrixIdentity(&light_view);
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  D3DXMatrixIdentity(&view_projection);
}

SFieldShadow::~SFieldShadow() {
  ReleaseSlot(texture);
  ReleaseSlot(depth);
  ReleaseSlot(effect);
}

SFieldShadow* SFieldShadow::Create() {
  // The destructor is private, so the guard frees through Destroy; a failed effect load then
  // cleans up on return.
  std::unique_ptr<SFieldShadow, void (*)(SFieldShadow*)> shadow(new (std::nothrow) SFieldShadow,
                                                                 [](SFieldShadow* s) { s->Destroy(); });
  if (!shadow) return nullptr;
  if (FAILED(LoadEffect(GetResourcePathA(12, "ShadowMap"), &shadow->effect))) return nullptr;
  return shadow.release();
}

void SFieldShadow::Destroy() { delete this; }

HRESULT SFieldShadow::CreateTargets(uint32_t width, uint32_t height) {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  HRESULT hr = ShadowMapFormat(&format);
  if (FAILED(hr)) return hr;
  // The format is settled before this release, so an adapter without a usable format leaves the
  // existing targets untouched.
  ReleaseSlot(texture);
  hr = CreateTexture(width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture);
  if (FAILED(hr)) return hr;
  texture->displayName = "SHADOWMAP";

  ReleaseSlot(depth);
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (device == nullptr) return E_FAIL;
  D3DSurface* made = new (std::nothrow) D3DSurface;
  if (made == nullptr) return E_OUTOFMEMORY;
  hr = device->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1, made->surface.put(),
                                         nullptr);
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "D3DSurface::CreateDepthStencilSurface", GetErrorText(static_cast<uint32_t>(hr)));
    // The wrapper is not in the depth slot yet, so it must be released here; depth stays null and
    // BeginCasterPass refuses to start.
    made->Release();
    return hr;
  }
  D3DSURFACE_DESC desc{};
  made->surface->GetDesc(&desc);
  made->format = desc.Format;
  made->pool = desc.Pool;
  made->multiSampleType = desc.MultiSampleType;
  made->multiSampleQuality = desc.MultiSampleQuality;
  made->width = desc.Width;
  made->height = desc.Height;
  // Repeats the Discard argument of the creation call, which the surface description does not
  // report.
  made->discard = 1;
  made->name = "SHADOWDEPTH";
  depth = made;
  return D3D_OK;
}
