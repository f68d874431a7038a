#pragma once
// Pixels read back from a device's lockable back buffer or any 32-bit surface, as 0xAARRGGBB.
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"

namespace test_support {

// A 32-bit surface's pixels, rows top to bottom; empty when it cannot be locked.
std::vector<uint32_t> SurfacePixels(IDirect3DSurface9* surface);

// The back buffer's pixels as stored; empty when it cannot be read.
std::vector<uint32_t> BackBufferPixels(IDirect3DDevice9Ex* device);

// The same with alpha forced opaque: an X8R8G8B8 back buffer says nothing about alpha.
std::vector<uint32_t> OpaqueBackBufferPixels(IDirect3DDevice9Ex* device);

// The back buffer's pixel at (x, y), alpha forced opaque.
uint32_t BackBufferPixel(IDirect3DDevice9Ex* device, int x, int y);

}  // namespace test_support
