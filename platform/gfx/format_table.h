#pragma once
// One row per surface format the device can hold: its size, what it may serve as, and the
// OpenGL storage and pixel layout that keep its bytes as Direct3D lays them out in memory.
#include <GL/glcorearb.h>

#include <cstdint>

#include "platform/gfx/d3d9_types.h"

namespace platform::gfx {

enum FormatUsage : uint32_t {
  kUsageBackBuffer = 0x1,    // colour: may be a back buffer or render target
  kUsageDepthStencil = 0x2,  // depth (and maybe stencil) buffer
  kUsageStencil = 0x4,       // has stencil bits
};

struct FormatInfo {
  D3DFORMAT format;
  uint32_t bytesPerPixel;
  uint32_t usage;
  GLenum internalFormat;
  GLenum pixelFormat;  // layout of locked bytes as OpenGL names it
  GLenum pixelType;
  GLenum depthAttachment;  // for depth formats: GL_DEPTH_ATTACHMENT or GL_DEPTH_STENCIL_ATTACHMENT
};

// Null for formats the device does not hold.
const FormatInfo* FindFormat(D3DFORMAT format);

inline bool HasUsage(D3DFORMAT format, uint32_t usage) {
  const FormatInfo* info = FindFormat(format);
  return info && (info->usage & usage) == usage;
}

}  // namespace platform::gfx
