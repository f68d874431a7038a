#pragma once
// One row per surface format the device can hold: its size, what it may serve as, and the
// OpenGL storage and pixel layout that keep its bytes as Direct3D lays them out in memory.
#include <GL/glcorearb.h>

#include <cstddef>
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"

namespace platform::gfx {

enum FormatUsage : uint32_t {
  kUsageBackBuffer = 0x1,     // colour: may be a back buffer
  kUsageDepthStencil = 0x2,   // depth (and maybe stencil) buffer
  kUsageStencil = 0x4,        // has stencil bits
  kUsageTexture = 0x8,        // may be a texture, a texture level or an offscreen plain surface
  kUsageRenderTarget = 0x10,  // colour: may be drawn into (render target, render-target texture)
};

// How locked bytes become what OpenGL is given.
enum class PixelConversion : uint8_t {
  kNone,      // as they are, in pixelFormat / pixelType
  kToRgba8,   // decoded into RGBA bytes (block-compressed and OpenGL-less layouts)
  kA4L4ToRg8  // luminance in red, alpha in green, each widened to 8 bits
};

// What a texture of the format gives the sampler, arranged through the texture swizzle.
enum class Sampling : uint8_t {
  kRgba,            // as stored
  kRgbOpaque,       // alpha 1
  kLuminance,       // red as (l, l, l, 1)
  kAlpha,           // red as (0, 0, 0, a)
  kLuminanceAlpha,  // red and green as (l, l, l, a)
  kRedOnly,         // red as (r, 1, 1, 1), Direct3D's fill for missing float channels
};

struct FormatInfo {
  D3DFORMAT format;
  uint32_t bytesPerPixel;  // 0 for block-compressed formats
  uint32_t blockBytes;     // bytes of one 4x4 block; 0 for per-pixel formats
  uint32_t usage;
  GLenum internalFormat;
  GLenum pixelFormat;  // layout of the bytes OpenGL is given and gives back
  GLenum pixelType;
  GLenum depthAttachment;  // for depth formats: GL_DEPTH_ATTACHMENT or GL_DEPTH_STENCIL_ATTACHMENT
  PixelConversion conversion = PixelConversion::kNone;
  Sampling sampling = Sampling::kRgba;

  bool compressed() const { return blockBytes != 0; }
};

// Null for formats the device does not hold.
const FormatInfo* FindFormat(D3DFORMAT format);

inline bool HasUsage(D3DFORMAT format, uint32_t usage) {
  const FormatInfo* info = FindFormat(format);
  return info && (info->usage & usage) == usage;
}

// Memory layout of one image of `width` x `height` in `format`: bytes per row (a row of 4x4
// blocks for block-compressed formats, at least one block) and the number of rows.
struct ImageLayout {
  size_t pitch = 0;
  size_t rows = 0;
  size_t bytes() const { return pitch * rows; }
};
ImageLayout LayoutOf(const FormatInfo& format, uint32_t width, uint32_t height);

}  // namespace platform::gfx
