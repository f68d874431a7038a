/*
 * Sends a wanted pipeline state to OpenGL, leaving out the groups that equal what was sent last.
 * Apply compares wanted with applied_ group by group and finally stores it as the new record. A
 * false known_ forces out every group, while a false framebufferKnown_ forces only the framebuffer
 * binding.
 */
#include "platform/gfx/gl_state.h"

namespace platform::gfx {
namespace {

void SetEnabled(const GlApi& gl, GLenum capability, bool enabled) {
  if (enabled) {
    gl.Enable(capability);
  } else {
    gl.Disable(capability);
  }
}

}  // namespace

void GlStateCache::Apply(const PipelineState& wanted) {
  const bool all = !known_;
  if (all || !framebufferKnown_ || wanted.framebuffer != applied_.framebuffer) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, wanted.framebuffer);
  }
  if (all || wanted.program != applied_.program) gl_.UseProgram(wanted.program);
  if (all || !(wanted.viewport == applied_.viewport)) {
    const ViewportState& v = wanted.viewport;
    gl_.Viewport(v.x, v.y, v.width, v.height);
    gl_.DepthRange(v.minZ, v.maxZ);
  }
  if (all || !(wanted.scissor == applied_.scissor)) {
    const ScissorState& s = wanted.scissor;
    SetEnabled(gl_, GL_SCISSOR_TEST, s.enabled);
    // GL ignores the rectangle while the test is off. Turning it on later changes the group, so
    // the rectangle is sent then.
    if (s.enabled) gl_.Scissor(s.x, s.y, s.width, s.height);
  }
  if (all || !(wanted.depth == applied_.depth)) {
    SetEnabled(gl_, GL_DEPTH_TEST, wanted.depth.test);
    gl_.DepthFunc(wanted.depth.func);
  }
  if (all || !(wanted.cull == applied_.cull)) {
    SetEnabled(gl_, GL_CULL_FACE, wanted.cull.enabled);
    gl_.CullFace(wanted.cull.face);
    // The winding is fixed, so wanted.cull.face alone decides which triangles are dropped.
    gl_.FrontFace(GL_CCW);
  }
  if (all || !(wanted.masks == applied_.masks)) {
    const WriteMaskState& m = wanted.masks;
    gl_.ColorMask(m.red, m.green, m.blue, m.alpha);
    gl_.DepthMask(m.depth);
    gl_.StencilMask(m.stencil);
  }
  if (all || !(wanted.blend == applied_.blend)) {
    const BlendState& b = wanted.blend;
    SetEnabled(gl_, GL_BLEND, b.enabled);
    gl_.BlendFuncSeparate(b.sourceColor, b.destinationColor, b.sourceAlpha, b.destinationAlpha);
    gl_.BlendEquationSeparate(b.equationColor, b.equationAlpha);
    // The constant is packed as ARGB: 0x80FF0000 gives red 1.0, green and blue 0, and alpha
    // 128/255, about 0.502.
    auto channel = [&](int shift) {
      return static_cast<float>((b.constant >> shift) & 0xFF) / 255.0f;
    };
    gl_.BlendColor(channel(16), channel(8), channel(0), channel(24));
  }
  applied_ = wanted;
  known_ = true;
  framebufferKnown_ = true;
}

}  // namespace platform::gfx
