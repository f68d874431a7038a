#pragma once
// The resource side of the device: the swap chain's surfaces and the render target and
// depth-stencil surface bound for drawing.
#include "platform/gfx/gl_surface.h"
#include "platform/gfx/unknown.h"

namespace platform::gfx {

struct RenderTargets {
  ComPtr<GlSurface> backBuffer;
  ComPtr<GlSurface> depthSurface;
};

}  // namespace platform::gfx
