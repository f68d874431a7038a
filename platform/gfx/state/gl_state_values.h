#pragma once
// Direct3D state values in OpenGL's terms. Values Direct3D does not define fall back to the
// state's default meaning rather than to anything OpenGL would reject.
#include <GL/glcorearb.h>

#include <cstdint>

namespace platform::gfx {

GLenum GlCompareFunc(uint32_t d3dCompare);
GLenum GlBlendEquation(uint32_t d3dBlendOp);
// Direct3D's INCRSAT/DECRSAT clamp and INCR/DECR wrap.
GLenum GlStencilOp(uint32_t d3dStencilOp);
GLenum GlFillMode(uint32_t d3dFillMode);

// A source and destination factor pair; the "both" factors set the destination as well.
struct GlBlendFactors {
  GLenum source;
  GLenum destination;
};
GlBlendFactors GlBlendFunc(uint32_t d3dSource, uint32_t d3dDestination);

struct GlSamplerParameters {
  GLint minFilter = GL_NEAREST;
  GLint magFilter = GL_NEAREST;
  GLint wrapS = GL_REPEAT;
  GLint wrapT = GL_REPEAT;
  GLint wrapR = GL_REPEAT;
  float maxAnisotropy = 1.0f;  // above 1 only with an anisotropic minification or magnification
  uint32_t borderColor = 0;    // 0xAARRGGBB
  float lodBias = 0.0f;
  float minLod = 0.0f;  // the largest (most detailed) mip level allowed
  bool operator==(const GlSamplerParameters&) const = default;
};
GlSamplerParameters GlSampler(uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter,
                              uint32_t addressU, uint32_t addressV, uint32_t addressW,
                              uint32_t maxAnisotropy);

}  // namespace platform::gfx
