/*
 * Manages a plane's lifetime, draws it, runs its update callback and carries its surface across a
 * device reset. A plane registers itself when built and leaves the list in its destructor, both
 * under the device lock. For a reset, `ReleaseForReset` drops the default-pool surface and
 * `RestoreAfterReset` refills a new one from the system-memory copy, so that copy must stay in
 * between.
 */
#include "device/graphics/planes/d3d_plane.h"

#include <new>

#include "device/graphics/application/current_device.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_lock.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

D3DPlane::D3DPlane() {
  DeviceLockGuard lock(g_DeviceLock);
  RegisterD3DResource(D3DResourceKind::Plane, this);
  refCount = 1;
}

D3DPlane::~D3DPlane() {
  DeviceLockGuard lock(g_DeviceLock);
  ReleaseSurfaces();
  DropTexture();
  ReleaseVB();
  name.reset();
  UnregisterD3DResource(D3DResourceKind::Plane, this);
}

int D3DPlane::Release() {
  // The count is judged by the result of this one atomic decrement; reading `refCount` again could
  // let two threads both see 0.
  const int32_t left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

HRESULT D3DPlane::SetName(const char* newName) {
  // The old name goes first, so a failed copy leaves the plane unnamed.
  name.reset();
  if (newName == nullptr) return S_OK;
  try {
    name = std::string(newName);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

const char* D3DPlane::NameForLog() const { return name ? name->c_str() : "no name"; }

void D3DPlane::ReleaseSurfaces() {
  surface.reset();
  sysSurface.reset();
  flags &= ~kHasSurface;
}

void D3DPlane::DropTexture() {
  D3DTexture::ReleaseSlot(&texture);
  flags &= ~kHasTexture;
}

HRESULT D3DPlane::Draw(bool setBlend) {
  // Moves and recolours only set flags; the vertex buffer is brought up to date here, before it is
  // drawn.
  if ((flags & kTransformFlags) != 0) Transform(false);
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  HRESULT hr = E_FAIL;
  if (device != nullptr && vertexBuffer && vertexCount >= 3) {
    if (filter != D3DTEXF_NONE) {
      device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    }
    if (setBlend) {
      device->SetRenderState(D3DRS_SRCBLEND, srcBlend);
      device->SetRenderState(D3DRS_DESTBLEND, destBlend);
    }
    hr = device->SetStreamSource(0, vertexBuffer.get(), 0, stride);
    if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
    if (SUCCEEDED(hr)) {
      IDirect3DBaseTexture9* deviceTexture =
          texture != nullptr ? texture->texture.get() : nullptr;
      const HRESULT textureResult = device->SetTexture(0, deviceTexture);
      // A failed texture bind is logged but doesn't stop the draw or change the result.
      if (FAILED(textureResult)) {
        LogPrintf("%s: %s", "D3D_SetTexture", D3DErrorText(textureResult));
      }
      // Strips and fans make one triangle per vertex after the first two: a quad's 4 vertices give
      // 2. The check for 3 above keeps this unsigned subtraction from wrapping.
      hr = device->DrawPrimitive(primitiveType, 0, vertexCount - 2);
    }
  } else if (device != nullptr) {
    // Nothing to draw with: no vertex buffer or too few vertices for one primitive.
    hr = D3DERR_INVALIDCALL;
  }
  if (FAILED(hr)) LogPrintf("%s: %s \"%s\"", "D3DPlane::Draw", D3DErrorText(hr), NameForLog());
  return hr;
}

HRESULT D3DPlane::Update(double dt) {
  if (updateCallback == nullptr || updateCallback(this, dt, updateData) != 0) return S_OK;
  LogPrintf("%s: %s \"%s\"", "D3DPlane::Update", D3DErrorText(E_FAIL), NameForLog());
  return E_FAIL;
}

void D3DPlane::ReleaseForReset() {
  // `kHasSurface` stays set, which tells `RestoreAfterReset` that there is a surface to rebuild.
  if ((flags & kHasSurface) != 0 && pool == D3DPOOL_DEFAULT) surface.reset();
}

HRESULT D3DPlane::RestoreAfterReset() {
  if ((flags & kHasSurface) == 0 || !sysSurface || pool != D3DPOOL_DEFAULT) return D3D_OK;
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  D3DSURFACE_DESC desc{};
  HRESULT hr = device != nullptr ? sysSurface->GetDesc(&desc) : E_FAIL;
  if (SUCCEEDED(hr) && !surface) {
    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                             D3DPOOL_DEFAULT, surface.put(), nullptr);
  }
  // UpdateSurface copies from system memory to the default pool and needs equal formats, hence the
  // description taken from the system copy.
  if (SUCCEEDED(hr)) hr = device->UpdateSurface(sysSurface.get(), nullptr, surface.get(), nullptr);
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DPlane::RestoreSurface", D3DErrorText(hr), NameForLog());
  }
  return hr;
}

HRESULT CreatePlane(const char* fileName, bool asTexture, uint32_t loadFlags, D3DFORMAT format,
                    D3DPOOL pool, D3DPlane** out) {
  if (out == nullptr) return E_POINTER;
  *out = new (std::nothrow) D3DPlane();
  if (*out == nullptr) return E_OUTOFMEMORY;
  // If loading fails the plane still exists with a count of 1, and the caller has to release it.
  return asTexture ? (*out)->LoadTexture(fileName, loadFlags, 0, format, pool)
                   : (*out)->LoadSurface(fileName, format, pool);
}
