/*
 * Moves the OpenGL pipeline from the last applied state to the wanted one, skipping what has not
 * changed. Apply compares each group of PipelineState with applied_, reissues a group when a field
 * in it differs, and then stores the wanted state. This works only while applied_ mirrors the
 * context, so code that changes this state directly must be followed by ForgetFramebuffer or
 * ForgetAll before the next Apply.
 */
#include "platform/gfx/state/gl_state.h"

#include "platform/gfx/device/draw_counters.h"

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

// Repeats Apply's comparisons, so a group added there needs an entry here too. Program changes are
// counted apart; each other group adds at most one, however many OpenGL calls it takes.
void GlStateCache::CountChanges(DrawCounters& counters, const PipelineState& wanted, bool all) const {
  if (all || wanted.program != applied_.program) ++counters.programChanges;
  const bool changed[] = {
      all || !framebufferKnown_ || wanted.framebuffer != applied_.framebuffer,
      all || !(wanted.viewport == applied_.viewport),
      all || !(wanted.scissor == applied_.scissor),
      all || !(wanted.depth == applied_.depth),
      all || !(wanted.cull == applied_.cull),
      all || !(wanted.masks == applied_.masks),
      all || !(wanted.blend == applied_.blend),
      all || !(wanted.stencil == applied_.stencil),
      all || !(wanted.raster == applied_.raster),
  };
  for (const bool group : changed) counters.stateChanges += group ? 1 : 0;
}

void GlStateCache::Apply(const PipelineState& wanted) {
  const bool all = !known_;
  // Has to come before applied_ is overwritten, or nothing would seem changed.
  if (DrawCounters* counters = ActiveDrawCounters()) CountChanges(*counters, wanted, all);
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
    // A disabled test leaves the rectangle unsent though applied_ records it. Enabling the test
    // later makes the group differ, so the rectangle goes out then.
    if (s.enabled) gl_.Scissor(s.x, s.y, s.width, s.height);
  }
  if (all || !(wanted.depth == applied_.depth)) {
    SetEnabled(gl_, GL_DEPTH_TEST, wanted.depth.test);
    gl_.DepthFunc(wanted.depth.func);
  }
  if (all || !(wanted.cull == applied_.cull)) {
    SetEnabled(gl_, GL_CULL_FACE, wanted.cull.enabled);
    gl_.CullFace(wanted.cull.face);
    gl_.FrontFace(GL_CCW);
  }
  if (all || !(wanted.masks == applied_.masks)) {
    const WriteMaskState& m = wanted.masks;
    // OpenGL clears obey these masks as well as draws do.
    gl_.ColorMask(m.red, m.green, m.blue, m.alpha);
    gl_.DepthMask(m.depth);
    gl_.StencilMask(m.stencil);
  }
  if (all || !(wanted.blend == applied_.blend)) {
    const BlendState& b = wanted.blend;
    SetEnabled(gl_, GL_BLEND, b.enabled);
    gl_.BlendFuncSeparate(b.sourceColor, b.destinationColor, b.sourceAlpha, b.destinationAlpha);
    gl_.BlendEquationSeparate(b.equationColor, b.equationAlpha);
    auto channel = [&](int shift) {
      return static_cast<float>((b.constant >> shift) & 0xFF) / 255.0f;
    };
    // The shifts reorder 0xAARRGGBB to red, green, blue, alpha: 0xFF800000 gives about 0.5, 0, 0
    // and 1.
    gl_.BlendColor(channel(16), channel(8), channel(0), channel(24));
  }
  if (all || !(wanted.stencil == applied_.stencil)) {
    const StencilState& st = wanted.stencil;
    SetEnabled(gl_, GL_STENCIL_TEST, st.enabled);
    gl_.StencilFuncSeparate(GL_FRONT, st.front.func, st.reference, st.mask);
    gl_.StencilFuncSeparate(GL_BACK, st.back.func, st.reference, st.mask);
    gl_.StencilOpSeparate(GL_FRONT, st.front.fail, st.front.depthFail, st.front.pass);
    gl_.StencilOpSeparate(GL_BACK, st.back.fail, st.back.depthFail, st.back.pass);
  }
  if (all || !(wanted.raster == applied_.raster)) {
    const RasterState& r = wanted.raster;
    gl_.PolygonMode(GL_FRONT_AND_BACK, r.fillMode);
    // OpenGL has a separate offset switch for each polygon mode; setting all three makes the bias
    // apply whatever the fill mode.
    const bool offset = r.offsetFactor != 0.0f || r.offsetUnits != 0.0f;
    SetEnabled(gl_, GL_POLYGON_OFFSET_FILL, offset);
    SetEnabled(gl_, GL_POLYGON_OFFSET_LINE, offset);
    SetEnabled(gl_, GL_POLYGON_OFFSET_POINT, offset);
    gl_.PolygonOffset(r.offsetFactor, r.offsetUnits);
    SetEnabled(gl_, GL_CLIP_DISTANCE0, r.clipPlane);
    gl_.PointSize(r.pointSize);
  }
  // This setting is not part of PipelineState and has one fixed value, so it is sent only when the
  // context's state is unknown.
  if (all) {
    // Direct3D's flat shading takes the first vertex's colour.
    gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  }
  applied_ = wanted;
  known_ = true;
  framebufferKnown_ = true;
}

}  // namespace platform::gfx
