#pragma once
// A hidden OpenGL window (SDL_VIDEODRIVER=offscreen) and the Direct3D object for the tests that
// create their own device on it; the back buffer reads back through test_support.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/win/window_object.h"
#include "tests/support/back_buffer_pixels.h"

namespace gfx_test {

class GfxWindowTest : public ::testing::Test {
 protected:
  GfxWindowTest(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.put()), D3D_OK);
    sdl_ = SDL_CreateWindow("gfx", 0, 0, width_, height_, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
  }
  void TearDown() override {
    device_.reset();
    d3d_.reset();
    if (sdl_) SDL_DestroyWindow(sdl_);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Windowed, a lockable back buffer the window's size, an automatic depth buffer of `depth`,
  // presented at once.
  static D3DPRESENT_PARAMETERS LockableWindowed(D3DFORMAT depth) {
    D3DPRESENT_PARAMETERS params{};
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = depth;
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
  }

  // Creates device_ on the window with hardware vertex processing.
  HRESULT CreateDeviceOnWindow(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* mode = nullptr) {
    return d3d_->CreateDeviceEx(0, D3DDEVTYPE_HAL, &window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                params, mode, device_.put());
  }

  ComPtr<IDirect3D9Ex> d3d_;
  ComPtr<IDirect3DDevice9Ex> device_;
  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;

 private:
  int width_;
  int height_;
};

}  // namespace gfx_test
