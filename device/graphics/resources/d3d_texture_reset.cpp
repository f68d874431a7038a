/*
 * Fills textures with a colour and carries their level 0 content through system memory, so that it
 * can be put back into a texture created anew. Backup copies texture into backup and Restore
 * copies the other way, both through CopyLevel0, which hands each surface pair to CopySurface to
 * pick a copy method. Restore relies on the size, format, usage and pool recorded when the texture
 * was created. When there is no backup it falls back to ColorFill.
 */
#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/current_device.h"
#include "device/graphics/resources/d3d_texture.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

constexpr int kCubeFaces = 6;

// A render target cannot be locked, so its content travels to and from system memory through
// the device's own copies; everything else goes through D3DX.
HRESULT CopySurface(IDirect3DSurface9* source, IDirect3DSurface9* dest) {
  D3DSURFACE_DESC from{}, to{};
  HRESULT hr = source->GetDesc(&from);
  if (SUCCEEDED(hr)) hr = dest->GetDesc(&to);
  if (FAILED(hr)) return hr;
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  // The device's own copies neither scale nor convert, so they are used only when size and format
  // match exactly.
  const bool sameShape =
      from.Width == to.Width && from.Height == to.Height && from.Format == to.Format;
  if (device && sameShape && (from.Usage & D3DUSAGE_RENDERTARGET) &&
      to.Pool == D3DPOOL_SYSTEMMEM) {
    return device->GetRenderTargetData(source, dest);
  }
  // The restoring direction: system memory back into a render target. The two null arguments mean
  // the whole surface, placed at its origin.
  if (device && sameShape && (to.Usage & D3DUSAGE_RENDERTARGET) &&
      from.Pool == D3DPOOL_SYSTEMMEM) {
    return device->UpdateSurface(source, nullptr, dest, nullptr);
  }
  // Also taken when the shapes differ or there is no device, since D3DX can convert between
  // formats. Without a filter the pixels are not scaled.
  return D3DXLoadSurfaceFromSurface(dest, nullptr, nullptr, source, nullptr, nullptr,
                                    D3DX_FILTER_NONE, 0);
}

// Level 0 of `from` into level 0 of `to` (for a cube each face in order, stopping at the first
// failure).
HRESULT CopyLevel0(bool cube, IDirect3DBaseTexture9* from, IDirect3DBaseTexture9* to) {
  // Backup passes its texture unchecked, so a missing one is turned into an error here instead of
  // being dereferenced.
  if (!from || !to) return D3DERR_INVALIDCALL;
  auto copy = [](IDirect3DSurface9* source, IDirect3DSurface9* dest) {
    return CopySurface(source, dest);
  };
  if (!cube) {
    ComPtr<IDirect3DSurface9> source;
    ComPtr<IDirect3DSurface9> dest;
    HRESULT hr = static_cast<IDirect3DTexture9*>(from)->GetSurfaceLevel(0, source.put());
    if (SUCCEEDED(hr)) hr = static_cast<IDirect3DTexture9*>(to)->GetSurfaceLevel(0, dest.put());
    if (SUCCEEDED(hr)) hr = copy(source.get(), dest.get());
    return hr;
  }
  for (int face = 0; face < kCubeFaces; ++face) {
    // The face constants run from 0 to 5, positive X first, so the loop index converts directly.
    const auto faceId = static_cast<D3DCUBEMAP_FACES>(face);
    ComPtr<IDirect3DSurface9> source;
    ComPtr<IDirect3DSurface9> dest;
    HRESULT hr =
        static_cast<IDirect3DCubeTexture9*>(from)->GetCubeMapSurface(faceId, 0, source.put());
    if (SUCCEEDED(hr)) {
      hr = static_cast<IDirect3DCubeTexture9*>(to)->GetCubeMapSurface(faceId, 0, dest.put());
    }
    if (SUCCEEDED(hr)) hr = copy(source.get(), dest.get());
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// A new level-0-only texture of this kind, size and format.
HRESULT CreateLike(IDirect3DDevice9Ex* device, bool cube, uint32_t width, uint32_t height,
                   uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                   ComPtr<IDirect3DBaseTexture9>* out) {
  HRESULT hr;
  if (cube) {
    IDirect3DCubeTexture9* made = nullptr;
    // Cube faces are square, so the width alone gives the edge length and height is ignored.
    hr = D3DXCreateCubeTexture(device, width, 1, usage, format, pool, &made);
    *out = ComPtr<IDirect3DBaseTexture9>::Adopt(made);
  } else {
    IDirect3DTexture9* made = nullptr;
    hr = D3DXCreateTexture(device, width, height, 1, usage, format, pool, &made);
    *out = ComPtr<IDirect3DBaseTexture9>::Adopt(made);
  }
  return hr;
}

}  // namespace

HRESULT D3DTexture::ColorFill(const platform::win::RECT* rect, D3DCOLOR color) {
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  if (!device) return E_FAIL;
  // The sizes are unsigned while rectangle edges are signed; capping them at INT32_MAX keeps the
  // conversion from turning negative and gives std::clamp a valid upper bound.
  const auto width = static_cast<int32_t>(std::min<uint32_t>(texWidth, INT32_MAX));
  const auto height = static_cast<int32_t>(std::min<uint32_t>(texHeight, INT32_MAX));
  platform::win::RECT area{0, 0, width, height};
  if (rect) {
    // On a 256 by 256 texture the rectangle (-10, 0, 50, 2000) becomes (0, 0, 50, 256). One lying
    // wholly to the right, from 300 to 400, has both edges clamped to 256 and so becomes empty.
    area.left = std::clamp(rect->left, 0, width);
    area.top = std::clamp(rect->top, 0, height);
    area.right = std::clamp(rect->right, 0, width);
    area.bottom = std::clamp(rect->bottom, 0, height);
  }
  HRESULT hr = D3DERR_INVALIDCALL;
  // Nothing to fill counts as success, but only when a texture exists; without one the
  // D3DERR_INVALIDCALL set above is what gets logged and returned.
  if (texture && (area.left >= area.right || area.top >= area.bottom)) return D3D_OK;
  if (IDirect3DTexture9* plain = Texture2D()) {
    ComPtr<IDirect3DSurface9> level0;
    hr = plain->GetSurfaceLevel(0, level0.put());
    if (SUCCEEDED(hr)) hr = device->ColorFill(level0.get(), &area, color);
  } else if (IDirect3DCubeTexture9* cube = CubeTexture()) {
    for (int face = 0; face < kCubeFaces; ++face) {
      ComPtr<IDirect3DSurface9> level0;
      hr = cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, level0.put());
      if (SUCCEEDED(hr)) hr = device->ColorFill(level0.get(), &area, color);
      // Faces filled before the failing one keep the new colour.
      if (FAILED(hr)) break;
    }
  }
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DTexture::ColorFill", D3DErrorText(hr), NameForLog());
  }
  return hr;
}

HRESULT D3DTexture::Backup() {
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  if (!device) return E_FAIL;
  const bool cube = IsCube();
  HRESULT hr = D3D_OK;
  // An existing backup is reused and overwritten, so repeated calls do not allocate again. Usage
  // is 0 because a system-memory texture cannot be a render target.
  if (!backup) {
    hr = CreateLike(device, cube, texWidth, texHeight, 0, format, D3DPOOL_SYSTEMMEM, &backup);
  }
  if (SUCCEEDED(hr)) hr = CopyLevel0(cube, texture.get(), backup.get());
  if (FAILED(hr)) {
    // A copy that failed holds nothing worth restoring; the restore then fills black.
    backup.reset();
    LogPrintf("%s: %s \"%s\"", cube ? "D3DTexture::Backup(cube)" : "D3DTexture::Backup",
              D3DErrorText(hr), NameForLog());
  }
  return hr;
}

HRESULT D3DTexture::Restore() {
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  if (!device) return E_FAIL;
  const bool cube = IsCube();
  HRESULT hr = D3D_OK;
  // A texture that is still present is refilled in place. A new one gets the recorded usage and
  // pool, so a render target comes back as a render target.
  if (!texture) hr = CreateLike(device, cube, texWidth, texHeight, usage, format, pool, &texture);
  if (SUCCEEDED(hr)) {
    // The backup is not released after the copy and can serve another restore. The fallback colour
    // is black with full alpha, and null fills the whole level.
    hr = backup ? CopyLevel0(cube, backup.get(), texture.get()) : ColorFill(nullptr, 0xFF000000);
  }
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", cube ? "D3DTexture::Restore(cube)" : "D3DTexture::Restore",
              D3DErrorText(hr), NameForLog());
  }
  return hr;
}
