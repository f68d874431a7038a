/*
 * Clears the current target and draws vertices handed over in client memory. Both paths check
 * their arguments, take a TargetView from CurrentTarget, build a PipelineState starting from
 * BaseState, and hand it to the state cache before the GL call that depends on it. Draws add
 * blending, colour masks and the scissor from the render states, while clears replace the masks
 * and use the scissor for their rectangles. BeginScene and EndScene toggle a flag that
 * DrawPrimitiveUP insists on and Clear does not look at.
 */
#include <algorithm>
#include <cstddef>

#include "platform/gfx/adapter_report.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/gl_state_values.h"
#include "platform/gfx/vertex_format.h"

namespace platform::gfx {
namespace {

// Vertices a primitive list of `count` needs; 0 for types the device does not draw.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t count) {
  // Four triangles take 12 vertices as a list but 6 as a strip or fan, where each one after the
  // first reuses two. The arithmetic is 32-bit and could wrap, so DrawPrimitiveUP limits the count
  // first.
  switch (type) {
    case D3DPT_TRIANGLELIST:
      return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return count + 2;
    default:
      return 0;
  }
}

GLenum GlPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    // Lists land here. Other types do not get this far in DrawPrimitiveUP, because VertexCount
    // gives 0 for them and the draw is refused.
    default:
      return GL_TRIANGLES;
  }
}

// Picks one byte of an ARGB colour and scales it to 0..1: for 0x80FF0000, shift 16 gives 0xFF and
// so 1.0, shift 24 gives 0x80 and so about 0.502.
float Channel(D3DCOLOR color, int shift) {
  return static_cast<float>((color >> shift) & 0xFF) / 255.0f;
}

// The state every draw and clear starts from: framebuffer, viewport, depth and culling.
PipelineState BaseState(const DeviceStates& states, const GlDevice::TargetView& target,
                        const D3DVIEWPORT9& viewport) {
  PipelineState state;
  state.framebuffer = target.framebuffer;
  state.viewport = ViewportState{static_cast<GLint>(viewport.X),
                                 static_cast<GLint>(viewport.Y),
                                 static_cast<GLsizei>(viewport.Width),
                                 static_cast<GLsizei>(viewport.Height),
                                 viewport.MinZ,
                                 viewport.MaxZ};
  // Any depth mode other than D3DZB_FALSE turns the test on, so D3DZB_USEW counts as enabled too.
  state.depth = DepthState{states.render(D3DRS_ZENABLE) != D3DZB_FALSE,
                           GlCompareFunc(states.render(D3DRS_ZFUNC))};
  state.masks.depth = states.render(D3DRS_ZWRITEENABLE) != 0;
  // Direct3D's clockwise is OpenGL's counter-clockwise here (see swap_chain.h). Values that
  // name no cull mode draw both faces.
  const uint32_t cull = states.render(D3DRS_CULLMODE);
  state.cull.enabled = cull == D3DCULL_CW || cull == D3DCULL_CCW;
  state.cull.face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
  return state;
}

// What the render states make of blending, colour writes and the scissor test for a draw.
void AddDrawStates(const DeviceStates& states, const GlDevice::TargetView& target,
                   PipelineState* state) {
  const uint32_t colors = states.render(D3DRS_COLORWRITEENABLE);
  state->masks.red = (colors & D3DCOLORWRITEENABLE_RED) != 0;
  state->masks.green = (colors & D3DCOLORWRITEENABLE_GREEN) != 0;
  state->masks.blue = (colors & D3DCOLORWRITEENABLE_BLUE) != 0;
  state->masks.alpha = (colors & D3DCOLORWRITEENABLE_ALPHA) != 0;

  // The scissor rectangle is the whole render target, Direct3D's default.
  state->scissor = ScissorState{states.render(D3DRS_SCISSORTESTENABLE) != 0, 0, 0,
                                static_cast<GLsizei>(target.width),
                                static_cast<GLsizei>(target.height)};

  BlendState& blend = state->blend;
  blend.enabled = states.render(D3DRS_ALPHABLENDENABLE) != 0;
  const GlBlendFactors color =
      GlBlendFunc(states.render(D3DRS_SRCBLEND), states.render(D3DRS_DESTBLEND));
  blend.sourceColor = color.source;
  blend.destinationColor = color.destination;
  blend.equationColor = GlBlendEquation(states.render(D3DRS_BLENDOP));
  // Without separate alpha blending, Direct3D applies the colour factors and operation to alpha as
  // well, so the alpha fields are filled either way.
  if (states.render(D3DRS_SEPARATEALPHABLENDENABLE) != 0) {
    const GlBlendFactors alpha =
        GlBlendFunc(states.render(D3DRS_SRCBLENDALPHA), states.render(D3DRS_DESTBLENDALPHA));
    blend.sourceAlpha = alpha.source;
    blend.destinationAlpha = alpha.destination;
    blend.equationAlpha = GlBlendEquation(states.render(D3DRS_BLENDOPALPHA));
  } else {
    blend.sourceAlpha = color.source;
    blend.destinationAlpha = color.destination;
    blend.equationAlpha = blend.equationColor;
  }
  blend.constant = states.render(D3DRS_BLENDFACTOR);
}

}  // namespace

HRESULT GlDevice::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT GlDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color,
                        float z, uint32_t stencil) {
  constexpr uint32_t kAllFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  // The context comes first because the GL calls below act on the current one. Flags outside the
  // three known bits are refused, as is a count without rectangles.
  if (!context_->MakeCurrent() || (count != 0 && !rects) || flags == 0 || (flags & ~kAllFlags)) {
    return D3DERR_INVALIDCALL;
  }
  const TargetView target = CurrentTarget();
  const FormatInfo* depth = target.depth;
  if ((flags & D3DCLEAR_ZBUFFER) && !depth) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !(depth && (depth->usage & kUsageStencil))) {
    return D3DERR_INVALIDCALL;
  }
  // Written as a negated range test so that NaN fails as well. It applies even when the depth
  // buffer is not being cleared.
  if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;

  const GlApi& gl = context_->gl();
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    gl.ClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    bits |= GL_DEPTH_BUFFER_BIT;
    gl.ClearDepth(z);
  }
  if (flags & D3DCLEAR_STENCIL) {
    bits |= GL_STENCIL_BUFFER_BIT;
    // Keeps the low eight bits, so 0x1FF clears to 255.
    gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
  }

  PipelineState state = BaseState(pipeline_->states, target, viewport_);
  // glClear obeys the write masks, but a Direct3D clear ignores the write-enable render states, so
  // the masks BaseState derived are dropped. Otherwise D3DRS_ZWRITEENABLE at 0 would keep the old
  // depth.
  state.masks = WriteMaskState{};
  // glClear ignores the viewport and obeys the scissor box, which is why each rectangle is passed
  // that way.
  state.scissor.enabled = true;
  // Clears never reach outside the viewport.
  const int64_t left = viewport_.X;
  const int64_t top = viewport_.Y;
  const int64_t right = left + viewport_.Width;
  const int64_t bottom = top + viewport_.Height;
  // Intersects one rectangle with the viewport: if the viewport spans x 100 to 300, a rectangle
  // from 50 to 200 becomes 100 to 200, 100 wide. The 64-bit edges keep X + Width from wrapping.
  auto clearRect = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    x1 = std::max(x1, left);
    y1 = std::max(y1, top);
    x2 = std::min(x2, right);
    y2 = std::min(y2, bottom);
    // Empty, inverted or outside rectangles are skipped, and the clear still reports success.
    if (x1 >= x2 || y1 >= y2) return;
    state.scissor.x = static_cast<GLint>(x1);
    state.scissor.y = static_cast<GLint>(y1);
    state.scissor.width = static_cast<GLsizei>(x2 - x1);
    state.scissor.height = static_cast<GLsizei>(y2 - y1);
    cache_->Apply(state);
    gl.Clear(bits);
  };
  if (count == 0) {
    clearRect(left, top, right, bottom);
  } else {
    for (uint32_t i = 0; i < count; ++i)
      clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount,
                                  const void* vertices, uint32_t stride) {
  if (!context_->MakeCurrent() || !inScene_ || !vertices || primitiveCount == 0 ||
      primitiveCount > kMaxPrimitiveCount || stride > kMaxStreamStride) {
    return D3DERR_INVALIDCALL;
  }
  const uint32_t vertexCount = VertexCount(type, primitiveCount);
  const VertexLayout layout = DescribeFvf(pipeline_->fvf);
  // The stride may exceed the layout's size, leaving unused bytes between vertices, but a smaller
  // one would make neighbouring vertices overlap.
  if (vertexCount == 0 || !layout.valid || stride < layout.size) return D3DERR_INVALIDCALL;
  // Only pre-transformed vertices are drawn so far; the transform pipeline is not generated.
  if (!layout.pretransformed) return D3DERR_INVALIDCALL;
  FixedFunctionKey key;
  key.pretransformed = layout.pretransformed;
  // D3DCMP_ALWAYS passes every pixel, so it shares the key of a disabled test, as do values
  // outside the enumeration. The reference value stays out of the key and is sent as a uniform, so
  // changing it needs no other program.
  const uint32_t alphaCompare = pipeline_->states.render(D3DRS_ALPHAFUNC);
  if (pipeline_->states.render(D3DRS_ALPHATESTENABLE) != 0 && alphaCompare >= D3DCMP_NEVER &&
      alphaCompare < D3DCMP_ALWAYS) {
    key.alphaCompare = static_cast<uint8_t>(alphaCompare);
  }
  const FixedFunctionProgram* program = pipeline_->shaders->Get(key);
  if (!program) return D3DERR_DRIVERINTERNALERROR;

  const TargetView target = CurrentTarget();
  PipelineState state = BaseState(pipeline_->states, target, viewport_);
  AddDrawStates(pipeline_->states, target, &state);
  state.program = program->program;
  // Pre-transformed depth is final; the viewport's depth range does not apply to it.
  state.viewport.minZ = 0.0f;
  state.viewport.maxZ = 1.0f;
  // glUniform calls write to the program in use, so the state has to be applied before them.
  cache_->Apply(state);

  pipeline_->samplers->Update(pipeline_->states);

  const GlApi& gl = context_->gl();
  // A negative location means the program has no such uniform. The reference goes over as 0 to
  // 255, not scaled to 1.
  if (program->alphaRef >= 0) {
    gl.Uniform1f(program->alphaRef, static_cast<float>(pipeline_->states.render(D3DRS_ALPHAREF) & 0xFF));
  }
  const float width = static_cast<float>(viewport_.Width);
  const float height = static_cast<float>(viewport_.Height);
  // Scale, then offset: x maps to (2 * (x - X) + 1) / width - 1. With X = 0 and width 640, x =
  // -0.5 lands on -1 and x = 639.5 on 1, which puts whole coordinates on pixel centres as Direct3D
  // 9 does. y is treated the same way, without a flip. SetViewport refuses zero sizes, which would
  // divide by zero here.
  gl.Uniform4f(program->screenToClip, 2.0f / width, 2.0f / height,
               (1.0f - 2.0f * static_cast<float>(viewport_.X)) / width - 1.0f,
               (1.0f - 2.0f * static_cast<float>(viewport_.Y)) / height - 1.0f);

  gl.BindVertexArray(pipeline_->vertexArray);
  // glVertexAttribPointer records whichever buffer is bound at the time, so the binding comes
  // before the attribute setup.
  gl.BindBuffer(GL_ARRAY_BUFFER, pipeline_->vertexBuffer);
  // The store is filled anew for each draw and the data is copied during the call, so the caller
  // may reuse its memory afterwards. The count is widened before multiplying to keep the size from
  // wrapping at 32 bits.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(vertexCount) * stride),
                vertices, GL_STREAM_DRAW);
  const GLsizei glStride = static_cast<GLsizei>(stride);
  // With a buffer bound, GL reads the pointer argument as a byte offset into it.
  auto offset = [](int bytes) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
  };
  gl.EnableVertexAttribArray(kPositionAttribute);
  gl.VertexAttribPointer(kPositionAttribute, layout.positionComponents, GL_FLOAT, GL_FALSE,
                         glStride, offset(layout.positionOffset));
  if (layout.diffuseOffset != VertexLayout::kAbsent) {
    gl.EnableVertexAttribArray(kDiffuseAttribute);
    // A D3DCOLOR's bytes in memory are blue, green, red, alpha.
    gl.VertexAttribPointer(kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, glStride,
                           offset(layout.diffuseOffset));
  } else {
    // The enable flag lives in the vertex array and survives from the previous draw, so it has to
    // be switched off. The colour then falls back to opaque white, Direct3D's default diffuse.
    gl.DisableVertexAttribArray(kDiffuseAttribute);
    gl.VertexAttrib4f(kDiffuseAttribute, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  gl.DrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(vertexCount));
  return D3D_OK;
}

// Refused like the indexed variants below, which leaves DrawPrimitiveUP as the one call here that
// draws.
HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE, uint32_t, uint32_t) { return D3DERR_INVALIDCALL; }

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE, int32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t) {
  return D3DERR_INVALIDCALL;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, uint32_t, uint32_t, uint32_t,
                                         const void*, D3DFORMAT, const void*, uint32_t) {
  return D3DERR_INVALIDCALL;
}

}  // namespace platform::gfx
