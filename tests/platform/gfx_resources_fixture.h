#pragma once
// A windowed device on a hidden window (SDL_VIDEODRIVER=offscreen) for the texture and surface
// tests, with helpers to draw a textured quad and read pixels back as 0xAARRGGBB.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "tests/platform/gfx_window_fixture.h"

namespace gfx_resources_test {

struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

inline constexpr uint32_t kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline constexpr D3DCOLOR kRed = 0xFFFF0000;
inline constexpr D3DCOLOR kGreen = 0xFF00FF00;
inline constexpr D3DCOLOR kBlue = 0xFF0000FF;
inline constexpr D3DCOLOR kBlack = 0xFF000000;

// A 32-bit surface's pixels, rows top to bottom.
inline std::vector<uint32_t> ReadSurface(IDirect3DSurface9* surface) {
  return test_support::SurfacePixels(surface);
}

class GfxResources : public gfx_test::GfxWindowTest {
 protected:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 16;

  GfxResources() : GfxWindowTest(kWidth, kHeight) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GfxWindowTest::SetUp());
    params_ = Windowed();
    ASSERT_EQ(CreateDeviceOnWindow(&params_), D3D_OK);
  }

  static D3DPRESENT_PARAMETERS Windowed() {
    D3DPRESENT_PARAMETERS params = LockableWindowed(D3DFMT_D24S8);
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    return params;
  }

  std::vector<uint32_t> ReadBackBuffer() {
    return test_support::BackBufferPixels(device_.get());
  }

  // A render target's pixels through a system-memory copy.
  std::vector<uint32_t> ReadTarget(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    ComPtr<IDirect3DSurface9> copy;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                   D3DPOOL_SYSTEMMEM, copy.put(), nullptr),
              D3D_OK);
    if (!copy) return {};
    EXPECT_EQ(device_->GetRenderTargetData(target, copy.get()), D3D_OK);
    return ReadSurface(copy.get());
  }

  // Draws `texture` over the pixels [x0, x1) x [y0, y1) with texture coordinates 0 to 1, white
  // diffuse and the default stage states (texture times diffuse), without depth test.
  HRESULT DrawTexture(IDirect3DBaseTexture9* texture, float x0, float y0, float x1, float y1) {
    const D3DCOLOR white = 0xFFFFFFFF;
    const TexturedVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, white, 0, 0},
                                    {x1 - 0.5f, y0 - 0.5f, 0, 1, white, 1, 0},
                                    {x0 - 0.5f, y1 - 0.5f, 0, 1, white, 0, 1},
                                    {x1 - 0.5f, y1 - 0.5f, 0, 1, white, 1, 1}};
    HRESULT hr = device_->SetRenderState(D3DRS_ZENABLE, 0);
    if (SUCCEEDED(hr)) hr = device_->SetTexture(0, texture);
    if (SUCCEEDED(hr)) hr = device_->SetFVF(kTexturedFvf);
    if (SUCCEEDED(hr)) hr = device_->BeginScene();
    if (SUCCEEDED(hr)) {
      hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
      const HRESULT ended = device_->EndScene();
      if (SUCCEEDED(hr)) hr = ended;
    }
    device_->SetTexture(0, nullptr);
    return hr;
  }

  // Writes `bytes` into a level's rows (`rowBytes` each) through a lock.
  template <class LockFn, class UnlockFn>
  static void Fill(LockFn lock, UnlockFn unlock, const std::vector<uint8_t>& bytes,
                   size_t rowBytes) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(lock(&locked), D3D_OK);
    for (size_t row = 0; row * rowBytes < bytes.size(); ++row) {
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, &bytes[row * rowBytes],
                  rowBytes);
    }
    ASSERT_EQ(unlock(), D3D_OK);
  }

  D3DPRESENT_PARAMETERS params_{};
};

// Channels of two 0xAARRGGBB colours differ by at most `tolerance`.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > tolerance || cb - ca > tolerance) return false;
  }
  return true;
}

}  // namespace gfx_resources_test
