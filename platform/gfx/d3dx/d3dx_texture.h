#pragma once
// D3DX texture helpers: creation with D3DX's adjustment of size, level count and format to what
// the device offers, creation from an image file in memory, and mip level generation.
#include "platform/gfx/d3dx/d3dx_image.h"

// Adjusts the requested values in place. Sizes 0 or D3DX_DEFAULT become 256 (or the other side
// when one is given); sizes are limited to the device's maximum and, for DXT formats, rounded up
// to whole blocks. Level count 0 or D3DX_DEFAULT is the full chain down to 1 x 1. Format
// D3DFMT_UNKNOWN is A8R8G8B8; a format the device cannot hold is replaced by the closest one it
// can (D3DERR_NOTAVAILABLE when none).
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9Ex* device, uint32_t* width, uint32_t* height,
                                     uint32_t* levels, uint32_t usage, D3DFORMAT* format,
                                     D3DPOOL pool);
HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9Ex* device, uint32_t* edge,
                                         uint32_t* levels, uint32_t usage, D3DFORMAT* format,
                                         D3DPOOL pool);

HRESULT D3DXCreateTexture(IDirect3DDevice9Ex* device, uint32_t width, uint32_t height,
                          uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9Ex* device, uint32_t edge, uint32_t levels,
                              uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture);

// Width and height 0 or D3DX_DEFAULT: the image size rounded up to a power of two;
// D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE: the image size. Levels D3DX_FROM_FILE: the file's own
// count. Format D3DFMT_UNKNOWN: the file's format, adjusted; D3DFMT_FROM_FILE: exactly the
// file's. `filter` (D3DX_DEFAULT: triangle) scales the image to the texture; `mipFilter`
// (D3DX_DEFAULT: box; D3DX_FILTER_NONE: none) makes the levels the file does not hold.
// `colorKey` as in D3DXLoadSurfaceFromFileInMemory. A damaged file fails with
// D3DXERR_INVALIDDATA (the reason in platform::gfx::LastImageError()).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9Ex* device, const void* data,
                                            uint32_t size, uint32_t width, uint32_t height,
                                            uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                            D3DPOOL pool, uint32_t filter, uint32_t mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            void* palette, IDirect3DTexture9** texture);
// From a cube-map DDS file; `edge` as the width above.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9Ex* device, const void* data,
                                                uint32_t size, uint32_t edge, uint32_t mipLevels,
                                                uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                                uint32_t filter, uint32_t mipFilter,
                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                void* palette, IDirect3DCubeTexture9** texture);

// Remakes every level below `srcLevel` (D3DX_DEFAULT: 0) from the one above it with `filter`
// (D3DX_DEFAULT: box), on every face of a cube.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const void* palette, uint32_t srcLevel,
                          uint32_t filter);
