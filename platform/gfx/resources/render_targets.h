#pragma once
// The resource side of the device: the link its textures and surfaces keep to it, the swap
// chain's surfaces, the render target and depth-stencil surface bound for drawing and the
// framebuffers made for them.
#include <cstdint>
#include <memory>

#include "platform/gfx/resources/device_link.h"
#include "platform/gfx/resources/framebuffer_cache.h"
#include "platform/gfx/resources/gl_surface.h"
#include "platform/gfx/d3d9/unknown.h"

namespace platform::gfx {

struct RenderTargets {
  std::shared_ptr<DeviceLink> link = std::make_shared<DeviceLink>();
  ComPtr<GlSurface> backBuffer;
  ComPtr<GlSurface> depthSurface;  // the automatic one; null without
  ComPtr<IDirect3DSurface9> colorTarget;   // render target 0
  ComPtr<IDirect3DSurface9> depthTarget;   // null: none
  FramebufferCache framebuffers;
  uint32_t maxTextureSize = 0;
  uint32_t maxRenderbufferSize = 0;
};

}  // namespace platform::gfx
