/*
 * Holds a constant table that maps each supported Direct3D surface format to its size, usage bits
 * and OpenGL storage, and finds rows in it by format. HasUsage builds on the same lookup.
 */
#include "platform/gfx/format_table.h"

namespace platform::gfx {
namespace {

constexpr uint32_t kColour = kUsageBackBuffer;
constexpr uint32_t kDepth = kUsageDepthStencil;
// Both bits are set because HasUsage wants all the requested bits present. Asking for depth plus
// stencil (0x6) succeeds on these rows, while a kDepth row gives 0x2 & 0x6 = 0x2 and fails; asking
// for depth alone (0x2) succeeds on both.
constexpr uint32_t kDepthStencil = kUsageDepthStencil | kUsageStencil;

// X formats are stored without alpha so that blending reads their alpha as 1, as Direct3D does.
constexpr FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, kColour, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 0},
    {D3DFMT_X8R8G8B8, 4, kColour, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 0},
    {D3DFMT_R5G6B5, 2, kColour, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},
    {D3DFMT_X1R5G5B5, 2, kColour, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0},
    {D3DFMT_A1R5G5B5, 2, kColour, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0},
    {D3DFMT_A2R10G10B10, 4, kColour, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 0},
    {D3DFMT_D16_LOCKABLE, 2, kDepth, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D16, 2, kDepth, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D24X8, 4, kDepth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D32, 4, kDepth, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT,
     GL_DEPTH_ATTACHMENT},
    {D3DFMT_D32F_LOCKABLE, 4, kDepth, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT,
     GL_DEPTH_ATTACHMENT},
    // Stencil formats with fewer bits get the common 8-bit stencil.
    {D3DFMT_D15S1, 2, kDepthStencil, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
     GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D24S8, 4, kDepthStencil, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
     GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D24X4S4, 4, kDepthStencil, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
     GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D24FS8, 4, kDepthStencil, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL,
     GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH_STENCIL_ATTACHMENT},
};

}  // namespace

// Scans the rows in order and returns a pointer into the constant table, which stays valid for the
// whole run and is not the caller's to free. A format without a row, such as D3DFMT_UNKNOWN, gives
// null, so callers must test the result.
const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

}  // namespace platform::gfx
