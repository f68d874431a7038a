#pragma once
// A test with a hidden OpenGL window and the process-wide Direct3D application holding a
// windowed device on it, headless (SDL_VIDEODRIVER=offscreen on Mesa llvmpipe).
#include <gtest/gtest.h>

#include "device/graphics/application/d3d_application.h"
#include "platform/win/window_object.h"

namespace test_support {

class HeadlessDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;

  // Opens the window, creates the Direct3D object and a windowed device with a lockable back
  // buffer of this size and a depth buffer (D16 unless told; D24S8 gives a stencil). Call with
  // ASSERT_NO_FATAL_FAILURE.
  void CreateDevice(int width, int height, D3DFORMAT depth_format = D3DFMT_D16);

  // The device's current value of a state (0xDEADBEEF, with a test failure, when unreadable).
  uint32_t Render(D3DRENDERSTATETYPE state);
  uint32_t Sampler(uint32_t sampler, D3DSAMPLERSTATETYPE type);
  uint32_t Stage(uint32_t stage, D3DTEXTURESTAGESTATETYPE type);

  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;
  IDirect3DDevice9Ex* device_ = nullptr;
};

}  // namespace test_support
