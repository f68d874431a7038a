#pragma once
// D3DX image files and surfaces: what a file in memory holds, loading a surface from a file, from
// memory or from another surface (converting formats and scaling with a filter), and saving a
// surface or texture as BMP, JPEG, PNG or DDS.
//
// Channel narrowing (8 bits to 5, 4 or 1) rounds to the nearest value, as a conversion through
// normalised floats does; see platform/image/pixel_format.h. Palettes are not used: the device
// has no palettised formats, so palette arguments are accepted and ignored.
#include <cstdint>
#include <string>

#include "platform/gfx/d3d9/device.h"

class ID3DXBuffer;  // declared with D3DXCreateBuffer in platform/gfx/effect/d3dx_effect.h

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
};

struct D3DXIMAGE_INFO {
  uint32_t Width;
  uint32_t Height;
  uint32_t Depth;
  uint32_t MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Sizes, level counts and formats that the loader chooses.
inline constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFF;
inline constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFE;
inline constexpr uint32_t D3DX_FROM_FILE = 0xFFFFFFFD;
inline constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(0xFFFFFFFD);

// Filters: one of the first five, plus flags.
inline constexpr uint32_t D3DX_FILTER_NONE = 1;
inline constexpr uint32_t D3DX_FILTER_POINT = 2;
inline constexpr uint32_t D3DX_FILTER_LINEAR = 3;
inline constexpr uint32_t D3DX_FILTER_TRIANGLE = 4;  // taken as the box filter here
inline constexpr uint32_t D3DX_FILTER_BOX = 5;
// Samples beyond an edge mirror the image instead of wrapping around to the other side.
inline constexpr uint32_t D3DX_FILTER_MIRROR_U = 0x10000;
inline constexpr uint32_t D3DX_FILTER_MIRROR_V = 0x20000;
inline constexpr uint32_t D3DX_FILTER_MIRROR_W = 0x40000;
inline constexpr uint32_t D3DX_FILTER_MIRROR = 0x70000;
// Accepted; colours are rounded to the nearest value without dithering.
inline constexpr uint32_t D3DX_FILTER_DITHER = 0x80000;

// The file is not an image this library reads, or is damaged.
inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeHResult(0x88760B59);

// The reason of the last failed decode or encode on this thread ("BMP: palette index 9 out of
// range (4 colours)"), for the caller's log; empty when the last one succeeded.
namespace platform::gfx {
const std::string& LastImageError();
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info);

// `destRect` and `srcRect` null mean the whole surface or image. `colorKey` 0 means none;
// otherwise source pixels equal to it (as A8R8G8B8) become transparent black. With
// D3DX_FILTER_NONE nothing is scaled: the image is clipped, and dest pixels it does not reach
// become transparent black.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* dest, const void* destPalette,
                                        const platform::win::RECT* destRect, const void* data,
                                        uint32_t size, const platform::win::RECT* srcRect,
                                        uint32_t filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const void* destPalette,
                                   const platform::win::RECT* destRect, IDirect3DSurface9* source,
                                   const void* srcPalette, const platform::win::RECT* srcRect,
                                   uint32_t filter, D3DCOLOR colorKey);
// `srcRect` is required: the size of the memory image is not known otherwise.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const void* destPalette,
                                  const platform::win::RECT* destRect, const void* srcMemory,
                                  D3DFORMAT srcFormat, uint32_t srcPitch, const void* srcPalette,
                                  const platform::win::RECT* srcRect, uint32_t filter,
                                  D3DCOLOR colorKey);

// BMP (and DIB, the same bytes), PNG and JPEG take the pixels as colours; DDS keeps the
// surface's format. The buffer holds the whole file.
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const void* palette,
                                      const platform::win::RECT* srcRect);
// The file is replaced only once it is complete. Backslashes in `path` are folder separators.
HRESULT D3DXSaveSurfaceToFileW(const wchar_t* path, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const void* palette,
                               const platform::win::RECT* srcRect);
inline HRESULT D3DXSaveSurfaceToFile(const wchar_t* path, D3DXIMAGE_FILEFORMAT format,
                                     IDirect3DSurface9* surface, const void* palette,
                                     const platform::win::RECT* srcRect) {
  return D3DXSaveSurfaceToFileW(path, format, surface, palette, srcRect);
}
// Level 0 (face +X of a cube) as an image; DDS keeps every level and face.
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DBaseTexture9* texture, const void* palette);
