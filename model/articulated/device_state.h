#pragma once
// The device states a render preprocess changes, captured before figures are drawn and written
// back afterwards. A state whose read fails is not captured (and not written back).
#include <array>
#include <cstdint>
#include <optional>

#include "platform/gfx/d3d9/device.h"

namespace articulated::detail {

struct SCapturedValue {
  uint32_t state = 0;
  uint32_t stage = 0;  // sampler or texture stage
  uint32_t value = 0;
  bool captured = false;
};

struct SDeviceState {
  static constexpr size_t kRenderStateCount = 25;
  static constexpr size_t kSamplerStateCount = 5;
  static constexpr size_t kStageStateCount = 10;

  ComPtr<IDirect3DBaseTexture9> texture;  // stage 0
  ComPtr<IDirect3DIndexBuffer9> indices;
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  uint32_t fvf = 0;
  bool fvfCaptured = false;
  std::array<SCapturedValue, kRenderStateCount> renderStates{};
  std::array<SCapturedValue, kSamplerStateCount> samplerStates{};
  std::array<SCapturedValue, kStageStateCount> stageStates{};

  void Capture(IDirect3DDevice9Ex& device);
  // Stage, sampler and render states, then the FVF, the declaration, the indices and the
  // stage-0 texture; the references held on them are let go.
  void Restore(IDirect3DDevice9Ex& device);

  std::optional<uint32_t> RenderState(D3DRENDERSTATETYPE state) const;
  std::optional<uint32_t> SamplerState(D3DSAMPLERSTATETYPE type) const;
};

}  // namespace articulated::detail
