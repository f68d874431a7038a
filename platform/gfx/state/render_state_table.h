#pragma once
// Every render and sampler state the device keeps: its number, Direct3D's default and what the
// OpenGL side does with it. States the drawing does not use yet are stored and read back only.
#include <array>
#include <cstdint>
#include <span>

#include "platform/gfx/d3d9/d3d9_states.h"

namespace platform::gfx {

// How a state reaches OpenGL.
enum class StateUse : uint8_t {
  kStored,     // kept and read back, nothing drawn depends on it yet
  kDepth,      // depth test, depth writes, depth function
  kCull,       // face culling
  kBlend,      // blending: enable, factors, operations, constant colour
  kAlphaTest,  // discard in the generated fragment shader
  kScissor,    // scissor test over the whole render target
  kColorMask,  // colour write mask of render target 0
  kSampler,    // sampler object parameters of a texture stage
  kStencil,    // stencil test and operations
  kRaster,     // fill mode, shading, depth bias, clip plane, point size
  kLighting,   // generated vertex lighting and colour sources
  kFog,        // generated fog
  kVertexBlend,  // skinning with the world matrices
  kTextureStage,  // values the texture stages read (texture factor)
};

struct RenderStateRow {
  D3DRENDERSTATETYPE state;
  uint32_t defaultValue;  // float states hold the float's bits
  StateUse use;
};

struct SamplerStateRow {
  D3DSAMPLERSTATETYPE type;
  uint32_t defaultValue;
  StateUse use;
};

std::span<const RenderStateRow> RenderStateTable();
std::span<const SamplerStateRow> SamplerStateTable();

// The value of every state of one device.
class DeviceStates {
 public:
  static constexpr uint32_t kRenderStateLimit = D3DRS_BLENDOPALPHA + 1;
  static constexpr uint32_t kSamplerTypeLimit = D3DSAMP_DMAPOFFSET + 1;
  // Sixteen pixel samplers, the displacement-map sampler and four vertex samplers.
  static constexpr uint32_t kSamplerSlots = 21;

  DeviceStates() { Reset(false); }

  // Direct3D's defaults; depth testing starts on only with a depth buffer made with the device.
  void Reset(bool depthBuffer);

  // False for a state, sampler or type the device does not know; nothing changes then.
  bool SetRenderState(uint32_t state, uint32_t value);
  bool GetRenderState(uint32_t state, uint32_t* value) const;
  bool SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  bool GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;

  uint32_t render(D3DRENDERSTATETYPE state) const { return render_[state]; }
  // `slot` is a pixel sampler 0-15.
  uint32_t sampler(uint32_t slot, D3DSAMPLERSTATETYPE type) const {
    return samplers_[slot][type];
  }
  // Changes on every sampler state write, for caches of derived objects.
  uint64_t samplerGeneration() const { return samplerGeneration_; }

 private:
  std::array<uint32_t, kRenderStateLimit> render_{};
  std::array<std::array<uint32_t, kSamplerTypeLimit>, kSamplerSlots> samplers_{};
  uint64_t samplerGeneration_ = 0;
};

}  // namespace platform::gfx
