/*
 * Holds the constant table that ties each supported Direct3D format to its size, permitted uses,
 * OpenGL storage and upload layout, and answers lookups against it. A caller finds the row by
 * format and passes it on to LayoutOf, which sizes an image from either the pixel or the block
 * size in that row. Nothing here changes at run time, so lookups need no lock.
 */
#include "platform/gfx/resources/format_table.h"

namespace platform::gfx {
namespace {

// HasUsage wants every requested bit present, so these sums decide which requests a format passes.
// kBackBuffer is 0x1 | 0x10 | 0x8 = 0x19, so its formats also pass as render targets and textures;
// kTarget is 0x18 and fails a back-buffer request.
constexpr uint32_t kBackBuffer = kUsageBackBuffer | kUsageRenderTarget | kUsageTexture;
constexpr uint32_t kTarget = kUsageRenderTarget | kUsageTexture;
constexpr uint32_t kTexture = kUsageTexture;
constexpr uint32_t kDepth = kUsageDepthStencil;
// 0x2 | 0x4 = 0x6, which passes a plain depth request as well, while kDepth (0x2) fails one that
// also asks for stencil. Neither carries the texture bit, so depth formats fail texture requests.
constexpr uint32_t kDepthStencil = kUsageDepthStencil | kUsageStencil;

using PC = PixelConversion;
using S = Sampling;

// X formats render into storage without alpha where OpenGL has one, so that blending reads
// their alpha as 1 as Direct3D does; their textures sample alpha 1 through the swizzle.
constexpr FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, 0, kBackBuffer, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 0},
    {D3DFMT_X8R8G8B8, 4, 0, kBackBuffer, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 0, PC::kNone,
     S::kRgbOpaque},
    {D3DFMT_R5G6B5, 2, 0, kBackBuffer, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0, PC::kNone,
     S::kRgbOpaque},
    {D3DFMT_X1R5G5B5, 2, 0, kBackBuffer, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0,
     PC::kNone, S::kRgbOpaque},
    {D3DFMT_A1R5G5B5, 2, 0, kBackBuffer, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0},
    {D3DFMT_A2R10G10B10, 4, 0, kBackBuffer, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV,
     0},
    {D3DFMT_A4R4G4B4, 2, 0, kTarget, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 0},
    {D3DFMT_A2B10G10R10, 4, 0, kTarget, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0},
    {D3DFMT_R16F, 2, 0, kTarget, GL_R16F, GL_RED, GL_HALF_FLOAT, 0, PC::kNone, S::kRedOnly},
    {D3DFMT_R32F, 4, 0, kTarget, GL_R32F, GL_RED, GL_FLOAT, 0, PC::kNone, S::kRedOnly},
    {D3DFMT_R8G8B8, 3, 0, kTexture, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 0},
    {D3DFMT_A8, 1, 0, kTexture, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, PC::kNone, S::kAlpha},
    {D3DFMT_L8, 1, 0, kTexture, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, PC::kNone, S::kLuminance},
    {D3DFMT_A8L8, 2, 0, kTexture, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 0, PC::kNone,
     S::kLuminanceAlpha},
    {D3DFMT_A4L4, 1, 0, kTexture, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 0, PC::kA4L4ToRg8,
     S::kLuminanceAlpha},
    {D3DFMT_A8R3G3B2, 2, 0, kTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, PC::kToRgba8},
    // Block-compressed formats are decoded on upload; DXT2 and DXT4 keep their premultiplied
    // colours as stored.
    {D3DFMT_DXT1, 0, 8, kTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, PC::kToRgba8},
    {D3DFMT_DXT2, 0, 16, kTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, PC::kToRgba8},
    {D3DFMT_DXT3, 0, 16, kTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, PC::kToRgba8},
    {D3DFMT_DXT4, 0, 16, kTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, PC::kToRgba8},
    {D3DFMT_DXT5, 0, 16, kTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, PC::kToRgba8},
    {D3DFMT_D16_LOCKABLE, 2, 0, kDepth, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT,
     GL_UNSIGNED_SHORT, GL_DEPTH_ATTACHMENT},
    {D3DFMT_D16, 2, 0, kDepth, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D24X8, 4, 0, kDepth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D32, 4, 0, kDepth, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D32F_LOCKABLE, 4, 0, kDepth, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT,
     GL_DEPTH_ATTACHMENT},
    // Stencil formats with fewer bits get the common 8-bit stencil.
    {D3DFMT_D15S1, 2, 0, kDepthStencil, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D24S8, 4, 0, kDepthStencil, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D24X4S4, 4, 0, kDepthStencil, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D24FS8, 4, 0, kDepthStencil, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL,
     GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH_STENCIL_ATTACHMENT},
};

}  // namespace

// A linear search by exact format. The returned row lives in static storage, so callers may keep
// the pointer and never free it; a format without a row gives null, which must be checked before
// use.
const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

ImageLayout LayoutOf(const FormatInfo& format, uint32_t width, uint32_t height) {
  if (format.compressed()) {
    // Partial blocks are rounded up, and a zero dimension still takes one block. A 5 x 10 DXT1
    // image gives (5 + 3) / 4 = 2 blocks of 8 bytes, a pitch of 16, and (10 + 3) / 4 = 3 rows, 48
    // bytes in total. Widening before adding 3 keeps a width near the 32-bit limit from wrapping
    // where size_t is 64 bits.
    const size_t blocksWide = width == 0 ? 1 : (static_cast<size_t>(width) + 3) / 4;
    const size_t blocksHigh = height == 0 ? 1 : (static_cast<size_t>(height) + 3) / 4;
    return ImageLayout{blocksWide * format.blockBytes, blocksHigh};
  }
  // Rows are tightly packed with no alignment padding: 5 pixels of R8G8B8 take 15 bytes. Unlike
  // the block case, a zero width or height gives an image of 0 bytes.
  return ImageLayout{static_cast<size_t>(width) * format.bytesPerPixel, height};
}

}  // namespace platform::gfx
