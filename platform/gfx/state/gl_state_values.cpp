/*
 * Maps Direct3D 9 state numbers to OpenGL enums and sampler parameters, keeping no state and
 * making no OpenGL calls. Each mapping accepts any 32-bit value: one it has no case for gets a
 * usable default instead of an error. GlSamplers::Update passes raw sampler states to GlSampler,
 * then fills in border colour, bias and minimum level itself.
 */
#include "platform/gfx/state/gl_state_values.h"

#include <algorithm>

#include "platform/gfx/d3d9/d3d9_states.h"

namespace platform::gfx {
namespace {

// `fallback` differs by side: GlBlendFunc passes GL_ONE for the source and GL_ZERO for the
// destination, so with the add equation two unknown factors act as no blending.
GLenum GlFactor(uint32_t factor, GLenum fallback) {
  switch (factor) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return fallback;
  }
}

GLint GlWrap(uint32_t address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // Mirroring once is not in OpenGL 3.3; mirroring throughout matches it inside [-1, 2].
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// Relies on the filter numbering: anisotropic and the values above it also count as linear.
bool Linear(uint32_t filter) { return filter >= D3DTEXF_LINEAR; }

}  // namespace

GLenum GlCompareFunc(uint32_t d3dCompare) {
  switch (d3dCompare) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    // Covers D3DCMP_ALWAYS itself as well as unknown values.
    default: return GL_ALWAYS;
  }
}

GLenum GlBlendEquation(uint32_t d3dBlendOp) {
  switch (d3dBlendOp) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum GlStencilOp(uint32_t d3dStencilOp) {
  switch (d3dStencilOp) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    // Direct3D's plain INCR and DECR wrap while the SAT forms clamp. OpenGL names them the other
    // way round: plain GL_INCR clamps.
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum GlFillMode(uint32_t d3dFillMode) {
  switch (d3dFillMode) {
    case D3DFILL_POINT: return GL_POINT;
    case D3DFILL_WIREFRAME: return GL_LINE;
    default: return GL_FILL;
  }
}

GlBlendFactors GlBlendFunc(uint32_t d3dSource, uint32_t d3dDestination) {
  // These two source values set both factors, and `d3dDestination` is ignored. Given as a
  // destination they have no case in GlFactor and become GL_ZERO.
  if (d3dSource == D3DBLEND_BOTHSRCALPHA) return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  if (d3dSource == D3DBLEND_BOTHINVSRCALPHA) return {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
  return {GlFactor(d3dSource, GL_ONE), GlFactor(d3dDestination, GL_ZERO)};
}

GlSamplerParameters GlSampler(uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter,
                              uint32_t addressU, uint32_t addressV, uint32_t addressW,
                              uint32_t maxAnisotropy) {
  GlSamplerParameters p;
  const bool minLinear = Linear(minFilter);
  switch (mipFilter) {
    // With no mip filter, the choice is between the two OpenGL filters that do not use mipmaps.
    case D3DTEXF_NONE:
      p.minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
      break;
    case D3DTEXF_POINT:
      p.minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
      break;
    default:
      p.minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
      break;
  }
  p.magFilter = Linear(magFilter) ? GL_LINEAR : GL_NEAREST;
  p.wrapS = GlWrap(addressU);
  p.wrapT = GlWrap(addressV);
  p.wrapR = GlWrap(addressW);
  // Anisotropic on either side is enough. The request is held to 1-16, so 0 gives 1 and 32 gives
  // 16; GlSamplers then caps it at the driver's limit.
  if (minFilter == D3DTEXF_ANISOTROPIC || magFilter == D3DTEXF_ANISOTROPIC) {
    p.maxAnisotropy = static_cast<float>(std::clamp<uint32_t>(maxAnisotropy, 1, 16));
  }
  return p;
}

}  // namespace platform::gfx
