#pragma once
// What a surface handed to the device designates: the back buffer, the automatic depth-stencil
// buffer, or one face and level of a texture or surface storage of the same device.
#include <cstdint>

#include "platform/gfx/resources/format_table.h"
#include "platform/gfx/resources/gl_image_transfer.h"
#include "platform/gfx/resources/render_targets.h"
#include "platform/gfx/resources/resource_storage.h"
#include "platform/gfx/d3d9/surface.h"
#include "platform/gfx/device/swap_chain.h"

namespace platform::gfx {

class GlDevice;

struct SurfaceRef {
  enum class Kind : uint8_t { kInvalid, kBackBuffer, kAutoDepth, kStorage };
  Kind kind = Kind::kInvalid;
  ResourceStorage* storage = nullptr;
  uint32_t face = 0;
  uint32_t level = 0;
  D3DSURFACE_DESC desc{};
  const FormatInfo* format = nullptr;

  bool valid() const { return kind != Kind::kInvalid; }
  // Drawn into: the back buffer, render-target surfaces and render-target texture levels.
  bool colorTarget() const {
    return kind == Kind::kBackBuffer || (storage && storage->renderTarget());
  }
  bool depthStencil() const {
    return kind == Kind::kAutoDepth || (storage && storage->depthStencil());
  }
  bool inMemory() const { return storage && storage->inMemory(); }
  bool plainSurface() const {
    return storage && storage->desc().kind == ResourceKind::kPlainSurface;
  }
  platform::win::RECT whole() const {
    return platform::win::RECT{0, 0, static_cast<int32_t>(desc.Width),
                               static_cast<int32_t>(desc.Height)};
  }
  bool operator==(const SurfaceRef& other) const {
    return kind == other.kind && storage == other.storage && face == other.face &&
           level == other.level;
  }
};

// Invalid for null, for another device's surfaces and for anything this layer did not make.
SurfaceRef ResolveSurface(IDirect3DSurface9* surface, const GlDevice* device,
                          const DeviceLink* link);

// On the device's thread with its context current: the OpenGL colour image behind a surface
// that lives in OpenGL or has a copy there (made and brought up to date now).
bool ColorImageOf(const GlApi& gl, const SwapChain& chain, const SurfaceRef& ref, GlImage* image);
// The depth part of a framebuffer for a depth-stencil surface (none for an invalid ref).
bool DepthAttachmentOf(const GlApi& gl, const SwapChain& chain, const SurfaceRef& ref,
                       FramebufferKey* key);

// Deletes the OpenGL names of resources released since the last call, and their framebuffers.
void ReleaseDeadNames(const GlApi& gl, RenderTargets& targets);

}  // namespace platform::gfx
