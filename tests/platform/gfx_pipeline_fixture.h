#pragma once
// A small headless device for the fixed-function pipeline tests: draws, reads the back buffer
// back and compares pixels within one step per channel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/device/drawing_side.h"
#include "tests/platform/gfx_window_fixture.h"

namespace gfx_pipeline {

inline constexpr int kWidth = 16;
inline constexpr int kHeight = 16;
inline constexpr D3DCOLOR kBlack = 0xFF000000;

// Colours equal within one step per channel (alpha included).
inline bool Near(uint32_t a, uint32_t b, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

struct ScreenVertex {  // XYZRHW | DIFFUSE | SPECULAR | TEX1
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  D3DCOLOR specular;
  float u, v;
};
inline constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                                       D3DFVF_TEX1;

class PipelineTest : public gfx_test::GfxWindowTest {
 protected:
  PipelineTest() : GfxWindowTest(kWidth, kHeight) {}

  void CreateDevice(D3DFORMAT depth = D3DFMT_D24S8) {
    D3DPRESENT_PARAMETERS params = LockableWindowed(depth);
    ASSERT_EQ(CreateDeviceOnWindow(&params), D3D_OK);
  }

  std::vector<uint32_t> ReadPixels() {
    return test_support::BackBufferPixels(device_.get());
  }

  void ClearAll(D3DCOLOR color = kBlack, float z = 1.0f, uint32_t stencil = 0) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                             color, z, stencil),
              D3D_OK);
  }

  // A pre-transformed quad over [left, right) x [top, bottom) pixels.
  HRESULT ScreenQuad(D3DCOLOR diffuse, D3DCOLOR specular = 0, float z = 0.5f, int left = 0,
                     int top = 0, int right = kWidth, int bottom = kHeight) {
    const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
    const ScreenVertex quad[4] = {{l, t, z, 1, diffuse, specular, 0, 0},
                                  {r, t, z, 1, diffuse, specular, 1, 0},
                                  {l, b, z, 1, diffuse, specular, 0, 1},
                                  {r, b, z, 1, diffuse, specular, 1, 1}};
    device_->SetFVF(kScreenFvf);
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  }

  // Clears, draws `draw` inside a scene and gives the pixel at (x, y).
  template <typename Draw>
  uint32_t DrawAndRead(Draw draw, int x = kWidth / 2, int y = kHeight / 2,
                       D3DCOLOR background = kBlack) {
    ClearAll(background);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    draw();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = ReadPixels();
    return pixels.empty() ? 0 : pixels[y * kWidth + x];
  }

  uint64_t ProgramsCompiled() {
    return platform::gfx::DrawingSide(device_.get())->programsCompiled();
  }

};

}  // namespace gfx_pipeline
