/*
 * Copies pixels out of Direct3D 9 surfaces for tests to compare. Each read locks the surface
 * read-only, copies and unlocks. Failing calls are reported as non-fatal test failures, because
 * these functions return values and so cannot use ASSERT, and the caller then gets an empty or
 * default result.
 */
#include "tests/support/back_buffer_pixels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test_support {

std::vector<uint32_t> SurfacePixels(IDirect3DSurface9* surface) {
  std::vector<uint32_t> pixels;
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  if (!locked.pBits) return pixels;
  pixels.resize(size_t{desc.Width} * desc.Height);
  for (uint32_t y = 0; y < desc.Height; ++y) {
    // Rows are copied one by one because the pitch may exceed the row's own bytes: with a width of
    // 3 and a pitch of 16, 12 bytes are taken from offsets 0, 16 and so on.
    std::memcpy(&pixels[size_t{y} * desc.Width],
                static_cast<const uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch,
                size_t{desc.Width} * 4);
  }
  EXPECT_EQ(surface->UnlockRect(), D3D_OK);
  return pixels;
}

std::vector<uint32_t> BackBufferPixels(IDirect3DDevice9Ex* device) {
  ComPtr<IDirect3DSurface9> surface;
  EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
  return surface ? SurfacePixels(surface.get()) : std::vector<uint32_t>{};
}

std::vector<uint32_t> OpaqueBackBufferPixels(IDirect3DDevice9Ex* device) {
  std::vector<uint32_t> pixels = BackBufferPixels(device);
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000;
  return pixels;
}

uint32_t BackBufferPixel(IDirect3DDevice9Ex* device, int x, int y) {
  ComPtr<IDirect3DSurface9> surface;
  EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.put()), D3D_OK);
  if (!surface) return 0;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t pixel = 0;
  if (locked.pBits) {
    // The caller keeps x and y inside the back buffer; the offset is not checked against its size.
    std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
  }
  surface->UnlockRect();
  // After a failed lock this gives opaque black, 0xFF000000, whereas a missing back buffer gives
  // 0.
  return pixel | 0xFF000000;
}

}  // namespace test_support
