#pragma once
// Shared steps of the D3DX image helpers: decoding a file with the reason kept for the log, the
// image information, and loading pixels of any known format into a surface.
#include <cstdint>
#include <string>

#include "platform/gfx/d3dx/d3dx_image.h"
#include "platform/gfx/d3dx/d3dx_pixels.h"
#include "platform/image/image.h"

namespace platform::gfx {

void SetImageError(std::string text);

// D3DXERR_INVALIDDATA (reason kept) when `data` is not an image this library reads.
HRESULT DecodeImageFile(const void* data, uint32_t size, platform::image::Image& image);

D3DXIMAGE_INFO MakeImageInfo(const platform::image::ImageInfo& info);

PixelMemory LevelMemory(const platform::image::Image& image, uint32_t face, uint32_t mip);

// The filter with D3DX_DEFAULT replaced; false for an unknown filter kind.
bool ResolveFilter(uint32_t filter, uint32_t defaultFilter, uint32_t* resolved);

// Loads `source` (the part `srcRect`, null for all of it) into `destRect` of `dest` (null for
// all of it), converting, colour-keying and scaling.
HRESULT LoadSurfacePixels(IDirect3DSurface9* dest, const platform::win::RECT* destRect,
                          const PixelMemory& source, const platform::win::RECT* srcRect,
                          uint32_t filter, D3DCOLOR colorKey);

}  // namespace platform::gfx
