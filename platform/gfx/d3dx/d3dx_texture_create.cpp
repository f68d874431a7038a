/*
 * Fits a texture request to what the device reports, then creates the texture. The format is
 * settled first, because the rounding to DXT blocks depends on the format actually chosen. The
 * size then follows from the capability bits and limits, and the level count comes last because a
 * full chain is measured from the final size. The cube check runs its own format search and hands
 * size and levels to the 2D check. The create functions run the matching check on their own copies
 * of the arguments, so a caller does not see the adjusted values.
 */
#include <bit>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "platform/image/pixel_format.h"

namespace {

// Texture capability bits D3DX honours beyond those the device header names.
constexpr uint32_t kCapsPow2 = 0x2;
constexpr uint32_t kCapsSquareOnly = 0x20;
// Relaxes kCapsPow2 for textures with a single level; it is tested only together with that bit.
constexpr uint32_t kCapsNonPow2Conditional = 0x100;

bool IsDxt(D3DFORMAT format) {
  return platform::image::IsBlockCompressed(static_cast<platform::image::PixelFormat>(format));
}

uint32_t RoundUpPow2(uint32_t value) { return value <= 1 ? 1 : std::bit_ceil(value); }

// The formats tried, in order, when the device cannot hold the one asked for: the same channels
// with fewer bits first, then more.
std::vector<D3DFORMAT> Substitutes(D3DFORMAT format) {
  // The requested format leads each list, so one the device supports is kept. A format may come up
  // twice, as X8R8G8B8 does in its own list, which only repeats a check.
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
      return {format, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    case D3DFMT_R5G6B5:
      return {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    case D3DFMT_X1R5G5B5:
      return {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    case D3DFMT_A1R5G5B5:
      return {D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8};
    case D3DFMT_A4R4G4B4:
      return {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5};
    case D3DFMT_L8:
      return {D3DFMT_L8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
    case D3DFMT_A8L8:
      return {D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    case D3DFMT_A8:
      return {D3DFMT_A8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return {format, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
    default:  // palettised and anything else: true colour, with alpha when it cannot be told
      return {format, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5};
  }
}

// Takes the first candidate the device accepts for this usage and resource type; `format` is
// written only on success. If DXT1 is refused, for example, A8R8G8B8 is asked about next.
HRESULT ChooseFormat(IDirect3DDevice9Ex* device, const D3DCAPS9& caps, uint32_t usage,
                     D3DRESOURCETYPE type, D3DFORMAT* format) {
  ComPtr<IDirect3D9Ex> direct3d;
  HRESULT hr = device->GetDirect3D(direct3d.put());
  if (FAILED(hr)) return hr;
  D3DDISPLAYMODE mode{};
  // The format check is made against a display format, so X8R8G8B8 is assumed when the mode cannot
  // be read.
  if (FAILED(device->GetDisplayMode(0, &mode))) mode.Format = D3DFMT_X8R8G8B8;
  const D3DFORMAT wanted = *format == D3DFMT_UNKNOWN || static_cast<uint32_t>(*format) == D3DX_DEFAULT
                               ? D3DFMT_A8R8G8B8
                               : *format;
  for (D3DFORMAT candidate : Substitutes(wanted)) {
    if (SUCCEEDED(direct3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, mode.Format,
                                              usage, type, candidate))) {
      *format = candidate;
      return D3D_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

// Halving the larger side down to 1 takes as many levels as that side has binary digits: 256 x 64
// gives 9, and so does 300 x 200 (300, 150, 75, 37, 18, 9, 4, 2, 1).
uint32_t FullChain(uint32_t width, uint32_t height) {
  return static_cast<uint32_t>(std::bit_width(width > height ? width : height));
}

bool IsDefaultSize(uint32_t size) {
  return size == 0 || size == D3DX_DEFAULT || size == D3DX_DEFAULT_NONPOW2 || size == D3DX_FROM_FILE;
}

}  // namespace

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9Ex* device, uint32_t* width, uint32_t* height,
                                     uint32_t* levels, uint32_t usage, D3DFORMAT* format,
                                     D3DPOOL) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS9 caps{};
  HRESULT hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;

  D3DFORMAT chosen = format ? *format : D3DFMT_A8R8G8B8;
  hr = ChooseFormat(device, caps, usage, D3DRTYPE_TEXTURE, &chosen);
  if (FAILED(hr)) return hr;
  if (format) *format = chosen;

  // A null pointer counts as 0, so a caller that passes neither size is checked with 256 x 256.
  uint32_t w = width ? *width : 0;
  uint32_t h = height ? *height : 0;
  if (IsDefaultSize(w) && IsDefaultSize(h)) {
    w = h = 256;
  } else if (IsDefaultSize(w)) {
    w = h;
  } else if (IsDefaultSize(h)) {
    h = w;
  }
  uint32_t count = levels ? *levels : 0;
  // The count is still the raw request here, so 0 or D3DX_DEFAULT does not pass as a single level.
  // With both bits set, 300 x 200 stays as it is for a count of 1 and becomes 512 x 256 otherwise.
  if ((caps.TextureCaps & kCapsPow2) &&
      !((caps.TextureCaps & kCapsNonPow2Conditional) && count == 1)) {
    w = RoundUpPow2(w);
    h = RoundUpPow2(h);
  }
  if (caps.TextureCaps & kCapsSquareOnly) w = h = w > h ? w : h;
  if (caps.MaxTextureWidth && w > caps.MaxTextureWidth) w = caps.MaxTextureWidth;
  if (caps.MaxTextureHeight && h > caps.MaxTextureHeight) h = caps.MaxTextureHeight;
  // Tests the chosen format, not the requested one: a side of 30 becomes 32 for DXT1, but stays 30
  // if A8R8G8B8 replaced it.
  if (IsDxt(chosen)) {
    w = (w + 3) & ~3u;
    h = (h + 3) & ~3u;
  }
  if (width) *width = w;
  if (height) *height = h;

  if (levels) {
    // Measured from the adjusted size: a request for 20 levels at 256 x 256 is cut to 9.
    const uint32_t full = FullChain(w, h);
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) count = 1;
    else if (count == 0 || count == D3DX_DEFAULT || count > full) count = full;
    *levels = count;
  }
  return D3D_OK;
}

HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9Ex* device, uint32_t* edge,
                                         uint32_t* levels, uint32_t usage, D3DFORMAT* format,
                                         D3DPOOL pool) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS9 caps{};
  HRESULT hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  D3DFORMAT chosen = format ? *format : D3DFMT_A8R8G8B8;
  // Asked separately for cubes, since a device may take a format for 2D textures but not for cube
  // maps.
  hr = ChooseFormat(device, caps, usage, D3DRTYPE_CUBETEXTURE, &chosen);
  if (FAILED(hr)) return hr;
  uint32_t side = edge ? *edge : 0;
  // Width and height point to the same variable, so both start equal and one edge length comes
  // back. `levels` is written by this call, while edge and format are written only after it
  // succeeds.
  hr = D3DXCheckTextureRequirements(device, &side, &side, levels, usage, &chosen, pool);
  if (FAILED(hr)) return hr;
  if (format) *format = chosen;
  if (edge) *edge = side;
  return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9Ex* device, uint32_t width, uint32_t height,
                          uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9Ex* device, uint32_t edge, uint32_t levels,
                              uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  HRESULT hr = D3DXCheckCubeTextureRequirements(device, &edge, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  return device->CreateCubeTexture(edge, levels, usage, format, pool, texture, nullptr);
}
