/*
 * Turns Direct3D 9's clear and draw calls into OpenGL ones. Each draw entry point checks its
 * arguments, fills a DrawCall and hands it to SubmitDraw, which picks textures and a program,
 * builds the PipelineState, applies it through the state cache, sets uniforms and vertex
 * attributes, and then draws. Draws are accepted only between BeginScene and EndScene, and the
 * range of vertices must be proved before SubmitDraw, which relies on it. The shared pipeline
 * object remembers what OpenGL was last given, such as attribute pointers and uploaded uniforms,
 * so that unchanged state is not sent again.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "platform/gfx/device/adapter_report.h"
#include "platform/gfx/fixed_function/fixed_function_key.h"
#include "platform/gfx/fixed_function/fixed_function_uniforms.h"
#include "platform/gfx/device/draw_counters.h"
#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/state/gl_state_values.h"
#include "platform/gfx/resources/gl_texture_binding.h"
#include "platform/gfx/resources/vertex_format.h"

namespace platform::gfx {

// One draw after its arguments are checked: where the vertices and indices come from and how
// many of them the primitives take.
struct DrawCall {
  // The defaults describe a non-indexed draw from the bound streams; each entry point sets only
  // what differs.
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  uint32_t count = 0;  // vertices, or indices for an indexed draw
  // User-pointer vertices (stream 0) when not null: `vertexCount` of them from `vertices`.
  const void* vertices = nullptr;
  // Used only with user-pointer vertices; other draws take the stride of each stream.
  uint32_t stride = 0;
  // Must be at least 1 for a user-pointer draw, because SubmitDraw subtracts one from it to size
  // the upload.
  uint32_t vertexCount = 0;
  uint32_t firstVertex = 0;  // non-indexed: the first vertex drawn
  // Indexed draws.
  bool indexed = false;
  // In bytes: 4 selects 32-bit indices and anything else is drawn as 16-bit.
  uint32_t indexWidth = 2;
  const void* indices = nullptr;  // user-pointer indices, else the index buffer from indexOffset
  // In bytes, not in indices; unused when the indices come from a user pointer.
  size_t indexOffset = 0;
  // Added to every index by OpenGL; negative when the uploaded vertices begin at a later index
  // than 0.
  int32_t baseVertex = 0;
};

namespace {

constexpr uint32_t kDepthBiasLevels = 16;

// Vertices (or indices) a list of `count` primitives takes; 0 for unknown types.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t count) {
  // Ten triangles take 30 vertices as a list and 12 as a strip or fan. Callers refuse a count of
  // zero beforehand, since a strip would otherwise still ask for 2 vertices.
  switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    default: return 0;
  }
}

// The default stands for triangle lists. Unknown types do not get this far, because StartCall
// refuses them.
GLenum GlPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

float Channel(D3DCOLOR color, int shift) {
  return static_cast<float>((color >> shift) & 0xFF) / 255.0f;
}

// Direct3D passes float states as raw bits in a 32-bit integer: 0x3F800000 is read as 1.0.
// Infinity and NaN become 0, which also keeps NaN from passing through the clamp of the point
// size.
float StateFloat(const DeviceStates& states, D3DRENDERSTATETYPE state) {
  const float value = std::bit_cast<float>(states.render(state));
  return std::isfinite(value) ? value : 0.0f;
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
  // USEW is taken as a plain depth buffer.
  state.depth = DepthState{target.depth && states.render(D3DRS_ZENABLE) != D3DZB_FALSE,
                           GlCompareFunc(states.render(D3DRS_ZFUNC))};
  // Independent of the depth test, though OpenGL writes no depth while that test is off.
  state.masks.depth = states.render(D3DRS_ZWRITEENABLE) != 0;
  // Direct3D's clockwise is OpenGL's counter-clockwise here (see swap_chain.h). Values that
  // name no cull mode draw both faces.
  const uint32_t cull = states.render(D3DRS_CULLMODE);
  state.cull.enabled = cull == D3DCULL_CW || cull == D3DCULL_CCW;
  // Culling clockwise faces means culling those OpenGL sees as counter-clockwise, its front faces
  // by default. The face has no effect while culling is disabled.
  state.cull.face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
  return state;
}

// The scissor rectangle within the render target; empty rectangles stay empty.
ScissorState Scissor(bool enabled, const platform::win::RECT& rect,
                     const GlDevice::TargetView& target) {
  // Right and bottom are clamped to no less than left and top, so the size is never negative,
  // which OpenGL would reject. In a target 40 wide, a rectangle from -10 to 50 becomes 0 to 40,
  // and one from 30 to 10 becomes an empty one at 30.
  const int64_t width = target.width;
  const int64_t height = target.height;
  const int64_t left = std::clamp<int64_t>(rect.left, 0, width);
  const int64_t top = std::clamp<int64_t>(rect.top, 0, height);
  const int64_t right = std::clamp<int64_t>(rect.right, left, width);
  const int64_t bottom = std::clamp<int64_t>(rect.bottom, top, height);
  return ScissorState{enabled, static_cast<GLint>(left), static_cast<GLint>(top),
                      static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top)};
}

// Gives the precision that AddDrawStates scales the depth bias by. Without a depth buffer it is 0,
// which makes that scale 1.
int DepthBits(const FormatInfo* depth) {
  if (!depth) return 0;
  switch (depth->format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1: return 16;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE: return 32;
    default: return 24;
  }
}

// What the render states make of blending, colour writes, scissor, stencil and rasterising.
void AddDrawStates(const FixedFunctionDevice& pipeline, const GlDevice::TargetView& target,
                   bool clipPlane, PipelineState* state) {
  // Fills in what BaseState leaves out. Clear does not call this, so none of these states affect
  // it apart from the scissor, which it works out for itself.
  const DeviceStates& states = pipeline.states;
  const uint32_t colors = states.render(D3DRS_COLORWRITEENABLE);
  state->masks.red = (colors & D3DCOLORWRITEENABLE_RED) != 0;
  state->masks.green = (colors & D3DCOLORWRITEENABLE_GREEN) != 0;
  state->masks.blue = (colors & D3DCOLORWRITEENABLE_BLUE) != 0;
  state->masks.alpha = (colors & D3DCOLORWRITEENABLE_ALPHA) != 0;
  // Stencil masks and the reference value are cut to the 8 bits a stencil buffer holds.
  state->masks.stencil = states.render(D3DRS_STENCILWRITEMASK) & 0xFF;

  state->scissor =
      Scissor(states.render(D3DRS_SCISSORTESTENABLE) != 0, pipeline.scissorRect, target);

  BlendState& blend = state->blend;
  blend.enabled = states.render(D3DRS_ALPHABLENDENABLE) != 0;
  const GlBlendFactors color =
      GlBlendFunc(states.render(D3DRS_SRCBLEND), states.render(D3DRS_DESTBLEND));
  blend.sourceColor = color.source;
  blend.destinationColor = color.destination;
  blend.equationColor = GlBlendEquation(states.render(D3DRS_BLENDOP));
  // Without separate alpha blending the colour's factors and equation serve for alpha too,
  // whatever the alpha states hold.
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

  StencilState& stencil = state->stencil;
  // Stencil testing also needs a depth format that has stencil bits; otherwise the state is
  // quietly ignored.
  stencil.enabled = states.render(D3DRS_STENCILENABLE) != 0 && target.depth &&
                    (target.depth->usage & kUsageStencil);
  stencil.reference = static_cast<GLint>(states.render(D3DRS_STENCILREF) & 0xFF);
  stencil.mask = states.render(D3DRS_STENCILMASK) & 0xFF;
  stencil.front = StencilFaceState{GlCompareFunc(states.render(D3DRS_STENCILFUNC)),
                                   GlStencilOp(states.render(D3DRS_STENCILFAIL)),
                                   GlStencilOp(states.render(D3DRS_STENCILZFAIL)),
                                   GlStencilOp(states.render(D3DRS_STENCILPASS))};
  // The ordinary states belong to clockwise faces, OpenGL's front here, and the CCW states to the
  // back. With two-sided mode off, both faces must behave alike, so the front is copied.
  if (states.render(D3DRS_TWOSIDEDSTENCILMODE) != 0) {
    stencil.back = StencilFaceState{GlCompareFunc(states.render(D3DRS_CCW_STENCILFUNC)),
                                    GlStencilOp(states.render(D3DRS_CCW_STENCILFAIL)),
                                    GlStencilOp(states.render(D3DRS_CCW_STENCILZFAIL)),
                                    GlStencilOp(states.render(D3DRS_CCW_STENCILPASS))};
  } else {
    stencil.back = stencil.front;
  }

  RasterState& raster = state->raster;
  raster.fillMode = GlFillMode(states.render(D3DRS_FILLMODE));
  // Direct3D's bias is in depth-buffer units of [0, 1]; OpenGL's in steps of the buffer.
  const int bits = DepthBits(target.depth);
  // On a 24-bit buffer a bias of 0.0001 becomes 0.0001 * 16777216, about 1678 steps; on a 16-bit
  // one it is about 6.6. The 32-bit case has its own constant.
  raster.offsetUnits = StateFloat(states, D3DRS_DEPTHBIAS) *
                       static_cast<float>(bits >= 32 ? 4294967296.0 : double(1ull << bits));
  // Field materials give the bias as an integer level of 1 to 16, which as a float would be a
  // denormal moving nothing: each level brings depth one buffer step toward the viewer.
  const uint32_t level = states.render(D3DRS_DEPTHBIAS);
  // Tests the raw bits, not the float, and replaces the value computed above, so it has to come
  // after it. A raw 3 gives -3 units; 0 and anything above 16 keep the float meaning.
  if (level >= 1 && level <= kDepthBiasLevels) raster.offsetUnits = -static_cast<float>(level);
  raster.offsetFactor = StateFloat(states, D3DRS_SLOPESCALEDEPTHBIAS);
  raster.clipPlane = clipPlane;
  const float size = StateFloat(states, D3DRS_POINTSIZE);
  // A size of 0, or one that was not finite, ends up as 1.
  raster.pointSize = std::clamp(size, 1.0f, 256.0f);
}

// Attribute location of a declaration element; -1 for elements no program reads.
int AttributeLocation(const VertexElement& e, const VertexInput& input) {
  // Both kinds of position share one location; which kind it is shows in the layout's
  // pretransformed flag.
  switch (e.usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return e.usageIndex == 0 ? kPositionAttribute : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return e.usageIndex == 0 ? kBlendWeightAttribute : -1;
    case D3DDECLUSAGE_BLENDINDICES: return e.usageIndex == 0 ? kBlendIndicesAttribute : -1;
    case D3DDECLUSAGE_NORMAL: return e.usageIndex == 0 ? kNormalAttribute : -1;
    case D3DDECLUSAGE_COLOR:
      if (e.usageIndex == 0) return kDiffuseAttribute;
      return e.usageIndex == 1 ? kSpecularAttribute : -1;
    // Sets 0 to 7 take consecutive locations; higher sets are not read.
    case D3DDECLUSAGE_TEXCOORD:
      return e.usageIndex < 8 ? static_cast<int>(kTexCoord0Attribute + e.usageIndex) : -1;
    case D3DDECLUSAGE_TANGENT: return e.usageIndex == 0 ? kTangentAttribute : -1;
    case D3DDECLUSAGE_BINORMAL: return e.usageIndex == 0 ? kBinormalAttribute : -1;
    // Point size gives way to texture coordinate set 7: a layout with both gets no point size
    // attribute.
    case D3DDECLUSAGE_PSIZE:
      return e.usageIndex == 0 && !input.Find(D3DDECLUSAGE_TEXCOORD, 7) ? kPointSizeAttribute
                                                                         : -1;
    default: return -1;
  }
}

// OpenGL feeds a disabled attribute from a constant. Vertices without a diffuse colour count as
// white, so multiplying by it changes nothing, and those without a specular colour add nothing.
void SetAttributeDefault(const GlApi& gl, unsigned location) {
  if (location == kDiffuseAttribute) {
    gl.VertexAttrib4f(location, 1.0f, 1.0f, 1.0f, 1.0f);
  } else if (location == kSpecularAttribute) {
    gl.VertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    gl.VertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
  }
}

// OpenGL takes an offset into the bound buffer through a parameter typed as a pointer.
const void* ByteOffset(size_t bytes) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
}

// How many vertices, from the first, every stream the vertex layout reads holds; kept until the
// layout or a stream is set otherwise.
uint64_t HeldVertices(FixedFunctionDevice& pipeline) {
  if (pipeline.heldVerticesKnown) return pipeline.heldVertices;
  const VertexInput& input = pipeline.VertexLayout();
  // With no stream in use nothing limits the count, so it stays at the maximum.
  uint64_t held = UINT64_MAX;
  // Clearing the lowest set bit each round visits only the streams in use: 0b101 gives stream 0,
  // then 2. The loop stops early once a stream holds nothing, as the minimum cannot rise again.
  for (uint32_t streams = input.usedStreams; streams != 0 && held != 0; streams &= streams - 1) {
    const int s = std::countr_zero(streams);
    const FixedFunctionDevice::Stream& stream = pipeline.streams[s];
    const uint64_t extent = input.streamExtent[s];
    const uint64_t size = stream.buffer ? stream.buffer->storage().size() : 0;
    // The last vertex ends with the stream's extent: nothing after it is read.
    if (!stream.buffer || stream.stride == 0 || stream.stride < extent || stream.offset + extent > size) {
      held = 0;
    } else {
      // The check above ensures that the subtraction cannot wrap. For 100 bytes, stride 16, extent
      // 12 and offset 0 this gives 88 / 16 + 1 = 6: the sixth vertex ends at byte 92, and a
      // seventh would need byte 108.
      held = std::min(held, (size - stream.offset - extent) / stream.stride + 1);
    }
  }
  pipeline.heldVertices = held;
  pipeline.heldVerticesKnown = true;
  return held;
}

// Every stream the vertex layout reads holds the vertices [first, first + count).
bool StreamsHold(FixedFunctionDevice& pipeline, uint64_t first, uint64_t count) {
  // Callers pass values that began as 32-bit, so the 64-bit sum cannot wrap.
  return count != 0 && first + count <= HeldVertices(pipeline);
}

// The call's type and vertex (or index) count; false when the type draws nothing.
bool StartCall(D3DPRIMITIVETYPE type, uint32_t primitiveCount, DrawCall* call) {
  call->type = type;
  call->count = VertexCount(type, primitiveCount);
  return call->count != 0;
}

void CountDraw(DrawCounters& counters, const std::array<uint8_t, 8>& kinds,
               const std::array<GlTextureView, 8>& views, uint32_t stages) {
  ++counters.draws;
  // Counts a change only when a stage gets a texture other than its last one. An empty stage
  // resets the memory, so the names 5, 5, none, 5 on a fresh stage count as two changes.
  for (uint32_t s = 0; s < stages; ++s) {
    const uint32_t name = kinds[s] != 0 ? views[s].name : 0;
    if (name != 0 && name != counters.lastTextures[s]) ++counters.textureChanges;
    counters.lastTextures[s] = name;
  }
}

}  // namespace

// Only keeps a flag that the draws check; scenes do not nest. Clear works outside a scene as well.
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
  if (!context_->MakeCurrent() || (count != 0 && !rects) || flags == 0 || (flags & ~kAllFlags)) {
    return D3DERR_INVALIDCALL;
  }
  const TargetView target = CurrentTarget();
  const FormatInfo* depth = target.depth;
  // Asking to clear a depth or stencil buffer that is not there refuses the whole call, before the
  // colour is touched.
  if ((flags & D3DCLEAR_ZBUFFER) && !depth) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !(depth && (depth->usage & kUsageStencil))) {
    return D3DERR_INVALIDCALL;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  if (DrawCounters* counters = ActiveDrawCounters()) ++counters->clears;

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
    gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
  }

  PipelineState state = BaseState(pipeline_->states, target, viewport_);
  // glClear obeys the write masks, but a Direct3D clear does not depend on the write-enable
  // states, so the mask BaseState derived from them is put back to its default.
  state.masks = WriteMaskState{};
  // glClear ignores the viewport, so the scissor has to keep it inside, whether or not the
  // application enabled the scissor test.
  state.scissor.enabled = true;
  // Clears never reach outside the viewport, nor outside the scissor rectangle while the
  // scissor test is on.
  int64_t left = viewport_.X;
  // Held in 64 bits, so adding the viewport's size to its origin cannot overflow.
  int64_t top = viewport_.Y;
  int64_t right = left + viewport_.Width;
  int64_t bottom = top + viewport_.Height;
  if (pipeline_->states.render(D3DRS_SCISSORTESTENABLE) != 0) {
    const platform::win::RECT& s = pipeline_->scissorRect;
    left = std::max<int64_t>(left, s.left);
    top = std::max<int64_t>(top, s.top);
    right = std::min<int64_t>(right, s.right);
    bottom = std::min<int64_t>(bottom, s.bottom);
  }
  // Clips one rectangle to the allowed area and clears it. In an area 0 to 100 wide, a rectangle
  // from 80 to 150 clears 80 to 100. Rectangles left empty are skipped and the call still
  // succeeds.
  auto clearRect = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    x1 = std::max(x1, left);
    y1 = std::max(y1, top);
    x2 = std::min(x2, right);
    y2 = std::min(y2, bottom);
    if (x1 >= x2 || y1 >= y2) return;
    state.scissor.x = static_cast<GLint>(x1);
    state.scissor.y = static_cast<GLint>(y1);
    state.scissor.width = static_cast<GLsizei>(x2 - x1);
    state.scissor.height = static_cast<GLsizei>(y2 - y1);
    // Applied once per rectangle because the scissor moves each time; it also binds the
    // framebuffer to be cleared.
    cache_->Apply(state);
    gl.Clear(bits);
  };
  // No rectangles means the whole allowed area.
  if (count == 0) {
    clearRect(left, top, right, bottom);
  } else {
    for (uint32_t i = 0; i < count; ++i)
      clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  return D3D_OK;
}

// Callers have made the context current and checked that the vertices exist: that the streams hold
// them, or that a user pointer came with a vertexCount of at least 1.
HRESULT GlDevice::SubmitDraw(const DrawCall& call) {
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  FixedFunctionDevice& pipeline = *pipeline_;
  const VertexInput& input = pipeline.VertexLayout();
  if (!input.valid) return D3DERR_INVALIDCALL;
  if (call.vertices) {
    // User-pointer draws read stream 0 only.
    if (input.usedStreams & ~1u) return D3DERR_INVALIDCALL;
    // Vertices may not overlap, the same rule HeldVertices applies to buffer streams.
    if (call.stride < input.streamExtent[0]) return D3DERR_INVALIDCALL;
  }
  const GlApi& gl = context_->gl();
  // Done here because the context is known to be current.
  pipeline.DeleteReleasedBuffers();

  // Textures: every stage an effect may sample, or the stages of the cascade.
  GlProgramOverride* effect = pipeline.programOverride;
  const uint32_t stages = effect ? 8 : ActiveStageCount(pipeline.stages);
  std::array<uint8_t, 8> kinds{};
  std::array<GlTextureView, 8> views{};
  for (uint32_t s = 0; s < stages; ++s) {
    IDirect3DBaseTexture9* texture = pipeline.textures[s].get();
    // A stage whose texture is missing or cannot be prepared keeps kind 0 and counts as
    // untextured; the draw goes on without it.
    if (texture && PrepareTextureForSampling(this, texture, &views[s]) && views[s].name) {
      kinds[s] = views[s].target == GL_TEXTURE_CUBE_MAP ? 2 : 1;
    }
  }

  // An effect's program needs none of the generated program's key but its clip plane.
  FixedFunctionKey key;
  FixedFunctionProgram* program = nullptr;
  GLuint programName = 0;
  bool clipPlane = false;
  if (effect) {
    programName = effect->Program();
    // Pre-transformed vertices are already in screen space, so no clip plane applies to them.
    clipPlane = !input.pretransformed && (pipeline.states.render(D3DRS_CLIPPLANEENABLE) & D3DCLIPPLANE0) != 0;
  } else {
    // The key depends on the texture kinds, so it can be built only after the loop above.
    key = BuildFixedFunctionKey(pipeline, input, kinds);
    program = pipeline.shaders->Get(key);
    if (!program) return D3DERR_DRIVERINTERNALERROR;
    programName = program->program;
    clipPlane = key.clipPlane;
  }

  const TargetView target = CurrentTarget();
  PipelineState state = BaseState(pipeline.states, target, viewport_);
  AddDrawStates(pipeline, target, clipPlane, &state);
  state.program = programName;
  if (input.pretransformed) {
    // Pre-transformed depth is final; the viewport's depth range does not apply to it.
    state.viewport.minZ = 0.0f;
    state.viewport.maxZ = 1.0f;
  }
  // OpenGL sets uniforms on the program in use, so the whole state, program included, is applied
  // before the uniforms below.
  cache_->Apply(state);
  pipeline.samplers->Update(pipeline.states);

  for (uint32_t s = 0; s < stages; ++s) {
    // Stages of kind 0 keep whatever was bound there before.
    if (kinds[s] == 0) continue;
    gl.ActiveTexture(GL_TEXTURE0 + s);
    gl.BindTexture(views[s].target, views[s].name);
  }
  if (DrawCounters* counters = ActiveDrawCounters()) CountDraw(*counters, kinds, views, stages);
  // An effect sets its uniforms on every draw. A generated program remembers the generation it was
  // last given: two programs alternating at generation 7 upload once each and then skip until the
  // generation changes.
  if (effect) {
    effect->SetUniforms(gl, pipeline);
  } else if (program->uploadedGeneration != pipeline.uniformGeneration) {
    SetFixedFunctionUniforms(gl, *program, key, pipeline, viewport_);
    program->uploadedGeneration = pipeline.uniformGeneration;
  }

  // Bound before anything below, because the vertex array records the attribute pointers, the
  // enabled arrays and the index buffer binding.
  gl.BindVertexArray(pipeline.vertexArray);
  static_assert(kAttributeCount == std::tuple_size_v<decltype(pipeline.attributePointers)>);
  // Three vertices with stride 32 and extent 24 upload 2 * 32 + 24 = 88 bytes, not 96, so the
  // caller's memory is not read past its last element.
  if (call.vertices) {
    // The last vertex ends with its last element: nothing after it is read.
    const size_t bytes = size_t{call.vertexCount - 1} * call.stride + input.streamExtent[0];
    // Stays bound for the attribute loop, since glVertexAttribPointer records the buffer bound at
    // that moment.
    gl.BindBuffer(GL_ARRAY_BUFFER, pipeline.vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), call.vertices, GL_STREAM_DRAW);
  }
  // Brings OpenGL and enabledAttributes into agreement once, so that later draws need to send only
  // differences.
  if (!pipeline.attributeDefaultsSet) {
    for (unsigned location = 0; location < kAttributeCount; ++location) {
      gl.DisableVertexAttribArray(location);
      SetAttributeDefault(gl, location);
    }
    pipeline.enabledAttributes = 0;
    pipeline.attributeDefaultsSet = true;
  }
  // One bit for each attribute location this draw feeds from a buffer.
  uint32_t enabled = 0;
  // Neighbouring elements of the same stream share one bind; -1 matches no stream.
  int boundStream = -1;
  for (const VertexElement& e : input.used()) {
    const int location = AttributeLocation(e, input);
    // When two elements map to the same location, the first in the layout wins.
    if (location < 0 || (enabled & (1u << location))) continue;
    size_t offset = e.offset;
    GLsizei stride = static_cast<GLsizei>(call.stride);
    GLuint buffer = pipeline.vertexBuffer;
    if (!call.vertices) {
      // Its buffer cannot be null here: HeldVertices reports 0 vertices when a used stream has
      // none, and the entry point then refuses the draw.
      const FixedFunctionDevice::Stream& stream = pipeline.streams[e.stream];
      if (boundStream != e.stream) {
        stream.buffer->storage().Bind(gl, GL_ARRAY_BUFFER);
        boundStream = e.stream;
      }
      // An element at byte 12 of a stream that starts at 64 is read from byte 76 of the buffer.
      offset += stream.offset;
      stride = static_cast<GLsizei>(stream.stride);
      buffer = stream.buffer->storage().name();
    }
    const DeclTypeInfo type = DescribeDeclType(e.type);
    const auto unit = static_cast<GLuint>(location);
    // GL_BGRA takes the place of the component count and makes OpenGL swap red and blue, as the
    // bytes of a D3DCOLOR lie in the order blue, green, red, alpha.
    const FixedFunctionDevice::AttributePointer pointer{
        buffer, type.bgra ? GL_BGRA : type.components, type.glType, static_cast<GLboolean>(type.normalized ? GL_TRUE : GL_FALSE),
        stride, offset};
    // The record includes the buffer's name, so the same layout in another buffer is still sent
    // again.
    if (!(pipeline.attributePointers[unit] == pointer)) {
      gl.VertexAttribPointer(unit, pointer.components, pointer.type, pointer.normalized, stride, ByteOffset(offset));
      pipeline.attributePointers[unit] = pointer;
    }
    enabled |= 1u << location;
  }
  // Sends only the difference from the last draw. Going from 0b0111 to 0b0101 disables location 1
  // alone, and its constant is set again because the program now reads that.
  for (unsigned location = 0; location < kAttributeCount; ++location) {
    const uint32_t bit = 1u << location;
    if ((enabled & bit) && !(pipeline.enabledAttributes & bit)) {
      gl.EnableVertexAttribArray(location);
    } else if (!(enabled & bit) && (pipeline.enabledAttributes & bit)) {
      gl.DisableVertexAttribArray(location);
      SetAttributeDefault(gl, location);
    }
  }
  // Must be stored after the loop, which compares against the old value.
  pipeline.enabledAttributes = enabled;

  const GLenum mode = GlPrimitive(call.type);
  if (!call.indexed) {
    gl.DrawArrays(mode, static_cast<GLint>(call.firstVertex), static_cast<GLsizei>(call.count));
    return D3D_OK;
  }
  const GLenum indexType = call.indexWidth == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  size_t indexOffset = call.indexOffset;
  // User indices are uploaded into a buffer of their own and so start at byte 0. Both branches
  // bind the index buffer, as the vertex array may still hold the one from an earlier draw.
  if (call.indices) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, pipeline.indexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(size_t{call.count} * call.indexWidth), call.indices,
                  GL_STREAM_DRAW);
    indexOffset = 0;
  } else {
    pipeline.indices->storage().Bind(gl, GL_ELEMENT_ARRAY_BUFFER);
  }
  // The index buffer is passed as a byte offset, and OpenGL adds baseVertex after reading each
  // index.
  gl.DrawElementsBaseVertex(mode, static_cast<GLsizei>(call.count), indexType,
                            const_cast<void*>(ByteOffset(indexOffset)), call.baseVertex);
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount,
                                  const void* vertices, uint32_t stride) {
  if (!context_->MakeCurrent() || !inScene_ || !vertices || primitiveCount == 0 ||
      primitiveCount > kMaxPrimitiveCount || stride == 0 || stride > kMaxStreamStride) {
    return D3DERR_INVALIDCALL;
  }
  DrawCall call;
  if (!StartCall(type, primitiveCount, &call)) return D3DERR_INVALIDCALL;
  call.vertices = vertices;
  call.stride = stride;
  // Without indices each vertex is read once in order, so the upload holds exactly the drawn
  // count.
  call.vertexCount = call.count;
  return SubmitDraw(call);
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex,
                                uint32_t primitiveCount) {
  if (!context_->MakeCurrent() || !inScene_ || primitiveCount == 0 ||
      primitiveCount > kMaxPrimitiveCount) {
    return D3DERR_INVALIDCALL;
  }
  DrawCall call;
  if (!StartCall(type, primitiveCount, &call)) return D3DERR_INVALIDCALL;
  call.firstVertex = startVertex;
  // Two listed triangles from vertex 10 read vertices 10 to 15, so each stream must hold at least
  // 16. This must pass before SubmitDraw, which uses the stream buffers without checking them.
  if (!StreamsHold(*pipeline_, startVertex, call.count)) return D3DERR_INVALIDCALL;
  return SubmitDraw(call);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex,
                                       uint32_t, uint32_t, uint32_t startIndex,
                                       uint32_t primitiveCount) {
  // Bound indices are required here, and are dereferenced below. The two unnamed parameters, the
  // caller's own statement of the vertex range, are ignored in favour of the range found in the
  // indices.
  if (!context_->MakeCurrent() || !inScene_ || primitiveCount == 0 ||
      primitiveCount > kMaxPrimitiveCount || !pipeline_->indices) {
    return D3DERR_INVALIDCALL;
  }
  DrawCall call;
  if (!StartCall(type, primitiveCount, &call)) return D3DERR_INVALIDCALL;
  call.indexed = true;
  call.indexWidth = pipeline_->indices->indexSize();
  // Index 6 of a 16-bit buffer starts at byte 12.
  call.indexOffset = size_t{startIndex} * call.indexWidth;
  call.baseVertex = baseVertexIndex;
  // Every vertex the indices reach must lie inside the streams: the indices are read here.
  uint32_t low = 0;
  uint32_t high = 0;
  if (!pipeline_->indices->storage().IndexRange(call.indexOffset, call.count, call.indexWidth,
                                                &low, &high)) {
    return D3DERR_INVALIDCALL;
  }
  // Summed in 64 bits so that a large index and base cannot wrap into a valid range. Indices 0 to
  // 99 with base 50 reach vertices 50 to 149; a lowest index of 5 with base -10 gives -5 and is
  // refused.
  const int64_t first = int64_t{low} + baseVertexIndex;
  const int64_t last = int64_t{high} + baseVertexIndex;
  if (first < 0) return D3DERR_INVALIDCALL;
  // Holding everything from 0 to the last vertex covers the range from `first` as well.
  if (!StreamsHold(*pipeline_, 0, static_cast<uint64_t>(last) + 1)) return D3DERR_INVALIDCALL;
  return SubmitDraw(call);
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex,
                                         uint32_t vertexCount, uint32_t primitiveCount,
                                         const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, uint32_t stride) {
  // The limit on minVertexIndex lets it be negated as a signed 32-bit base vertex below.
  if (!context_->MakeCurrent() || !inScene_ || !indices || !vertices || primitiveCount == 0 ||
      primitiveCount > kMaxPrimitiveCount || vertexCount == 0 || minVertexIndex > 0x7FFFFFFF ||
      stride == 0 ||
      stride > kMaxStreamStride || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  DrawCall call;
  if (!StartCall(type, primitiveCount, &call)) return D3DERR_INVALIDCALL;
  call.indexed = true;
  call.indexWidth = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  call.indices = indices;
  // Only the vertices the caller named are read: indices outside them are refused.
  uint32_t low = 0;
  uint32_t high = 0;
  ScanIndices(indices, call.count, call.indexWidth, &low, &high);
  // Exclusive, and in 64 bits so the sum cannot wrap. A minimum of 100 with 50 vertices admits
  // indices 100 to 149.
  const uint64_t end = uint64_t{minVertexIndex} + vertexCount;
  if (low < minVertexIndex || high >= end) return D3DERR_INVALIDCALL;
  // Uploads only the named vertices, which puts vertex 100 of that example at position 0 of the
  // buffer.
  call.vertices = static_cast<const uint8_t*>(vertices) + size_t{minVertexIndex} * stride;
  call.stride = stride;
  call.vertexCount = vertexCount;
  // Undoes the skip above: index 100 plus base -100 finds position 0.
  call.baseVertex = -static_cast<int32_t>(minVertexIndex);
  return SubmitDraw(call);
}

}  // namespace platform::gfx
