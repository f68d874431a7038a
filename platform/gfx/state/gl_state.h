#pragma once
// The OpenGL pipeline state the device draws with, in small comparable groups. The device builds
// the state it wants for each draw or clear; the cache issues only the groups that changed since
// the last one it applied.
#include <GL/glcorearb.h>

#include <cstdint>

#include "platform/gfx/gl/gl_api.h"

namespace platform::gfx {

struct DrawCounters;

struct ViewportState {
  GLint x = 0;
  GLint y = 0;
  GLsizei width = 0;
  GLsizei height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
  bool operator==(const ViewportState&) const = default;
};

struct ScissorState {
  bool enabled = false;
  GLint x = 0;
  GLint y = 0;
  GLsizei width = 0;
  GLsizei height = 0;
  bool operator==(const ScissorState&) const = default;
};

struct DepthState {
  bool test = false;
  GLenum func = GL_LEQUAL;
  bool operator==(const DepthState&) const = default;
};

// The front face is always counter-clockwise in OpenGL's window coordinates, which is clockwise
// on the Direct3D screen the device renders (see swap_chain.h).
struct CullState {
  bool enabled = false;
  GLenum face = GL_BACK;
  bool operator==(const CullState&) const = default;
};

struct WriteMaskState {
  bool red = true;
  bool green = true;
  bool blue = true;
  bool alpha = true;
  bool depth = true;
  GLuint stencil = 0xFF;
  bool operator==(const WriteMaskState&) const = default;
};

struct BlendState {
  bool enabled = false;
  GLenum sourceColor = GL_ONE;
  GLenum destinationColor = GL_ZERO;
  GLenum sourceAlpha = GL_ONE;
  GLenum destinationAlpha = GL_ZERO;
  GLenum equationColor = GL_FUNC_ADD;
  GLenum equationAlpha = GL_FUNC_ADD;
  uint32_t constant = 0xFFFFFFFF;  // 0xAARRGGBB
  bool operator==(const BlendState&) const = default;
};

// Stencil test; `front` is Direct3D's clockwise face (see CullState).
struct StencilFaceState {
  GLenum func = GL_ALWAYS;
  GLenum fail = GL_KEEP;
  GLenum depthFail = GL_KEEP;
  GLenum pass = GL_KEEP;
  bool operator==(const StencilFaceState&) const = default;
};

struct StencilState {
  bool enabled = false;
  GLint reference = 0;
  GLuint mask = 0xFF;
  StencilFaceState front;
  StencilFaceState back;
  bool operator==(const StencilState&) const = default;
};

// Fill mode, depth bias, user clip plane 0 and point size.
struct RasterState {
  GLenum fillMode = GL_FILL;
  float offsetFactor = 0.0f;
  float offsetUnits = 0.0f;
  bool clipPlane = false;
  float pointSize = 1.0f;
  bool operator==(const RasterState&) const = default;
};

struct PipelineState {
  GLuint framebuffer = 0;
  GLuint program = 0;
  ViewportState viewport;
  ScissorState scissor;
  DepthState depth;
  CullState cull;
  WriteMaskState masks;
  BlendState blend;
  StencilState stencil;
  RasterState raster;
  bool operator==(const PipelineState&) const = default;
};

class GlStateCache {
 public:
  explicit GlStateCache(const GlApi& gl) : gl_(gl) {}

  void Apply(const PipelineState& wanted);
  // After something bound framebuffers behind the cache's back.
  void ForgetFramebuffer() { framebufferKnown_ = false; }
  // After anything else changed behind its back.
  void ForgetAll() { known_ = false; }

 private:
  void CountChanges(DrawCounters& counters, const PipelineState& wanted, bool all) const;

  const GlApi& gl_;
  bool known_ = false;
  bool framebufferKnown_ = false;
  PipelineState applied_;
};

}  // namespace platform::gfx
