/*
 * Saves a fixed set of Direct3D 9 device states and puts them back. Three constant tables name the
 * render, sampler and texture stage states; Capture walks them, and Restore needs only the filled
 * arrays, since each entry carries its own state and stage. Each Restore needs a Capture before
 * it, because it drops the held references and a second one would set the texture, indices and
 * declaration to null.
 */
#include "model/articulated/device_state.h"

namespace articulated::detail {

namespace {

// An extra entry does not compile, but a missing one becomes state number 0, so the count in the
// header has to change with the list. The same holds for the two tables below.
constexpr D3DRENDERSTATETYPE kRenderStates[SDeviceState::kRenderStateCount] = {
    D3DRS_ZWRITEENABLE,       D3DRS_ZENABLE,          D3DRS_ZFUNC,
    D3DRS_SRCBLEND,           D3DRS_DESTBLEND,        D3DRS_BLENDOP,
    D3DRS_SRCBLENDALPHA,      D3DRS_DESTBLENDALPHA,   D3DRS_BLENDOPALPHA,
    D3DRS_ALPHABLENDENABLE,   D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_ALPHATESTENABLE,    D3DRS_ALPHAREF,         D3DRS_TEXTUREFACTOR,
    D3DRS_CULLMODE,           D3DRS_SCISSORTESTENABLE,
    D3DRS_STENCILENABLE,      D3DRS_STENCILREF,       D3DRS_STENCILFUNC,
    D3DRS_STENCILPASS,        D3DRS_STENCILZFAIL,     D3DRS_STENCILFAIL,
    D3DRS_STENCILMASK,        D3DRS_STENCILWRITEMASK, D3DRS_COLORWRITEENABLE,
};

constexpr D3DSAMPLERSTATETYPE kSamplerStates[SDeviceState::kSamplerStateCount] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER,
};

struct StageState {
  uint32_t stage;
  D3DTEXTURESTAGESTATETYPE type;
};

// Coverage differs from stage to stage, and a state not listed here keeps whatever value it has
// when Restore runs.
constexpr StageState kStageStates[SDeviceState::kStageStateCount] = {
    {0, D3DTSS_COLORARG1}, {0, D3DTSS_ALPHAARG1}, {1, D3DTSS_RESULTARG}, {1, D3DTSS_COLOROP},
    {1, D3DTSS_COLORARG1}, {1, D3DTSS_COLORARG2}, {1, D3DTSS_ALPHAOP},   {1, D3DTSS_ALPHAARG1},
    {2, D3DTSS_COLOROP},   {2, D3DTSS_ALPHAOP},
};

// Empty both for a state outside the tables and for one whose read failed, so the 0 of an unread
// entry is not taken for a device value.
std::optional<uint32_t> Find(const auto& values, uint32_t stage, uint32_t state) {
  for (const SCapturedValue& entry : values) {
    if (entry.captured && entry.stage == stage && entry.state == state) return entry.value;
  }
  return std::nullopt;
}

}  // namespace

void SDeviceState::Capture(IDirect3DDevice9Ex& device) {
  // These three getters each add a reference, which the ComPtr holds until Restore.
  device.GetTexture(0, texture.put());
  device.GetIndices(indices.put());
  device.GetVertexDeclaration(declaration.put());
  fvfCaptured = SUCCEEDED(device.GetFVF(&fvf));
  for (size_t i = 0; i < kRenderStateCount; ++i) {
    SCapturedValue& entry = renderStates[i];
    entry.state = kRenderStates[i];
    entry.captured = SUCCEEDED(device.GetRenderState(kRenderStates[i], &entry.value));
  }
  for (size_t i = 0; i < kSamplerStateCount; ++i) {
    SCapturedValue& entry = samplerStates[i];
    entry.state = kSamplerStates[i];
    entry.captured = SUCCEEDED(device.GetSamplerState(0, kSamplerStates[i], &entry.value));
  }
  for (size_t i = 0; i < kStageStateCount; ++i) {
    SCapturedValue& entry = stageStates[i];
    entry.stage = kStageStates[i].stage;
    entry.state = kStageStates[i].type;
    entry.captured = SUCCEEDED(device.GetTextureStageState(entry.stage, kStageStates[i].type, &entry.value));
  }
}

void SDeviceState::Restore(IDirect3DDevice9Ex& device) {
  for (const SCapturedValue& entry : stageStates) {
    if (entry.captured)
      device.SetTextureStageState(entry.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.state), entry.value);
  }
  for (const SCapturedValue& entry : samplerStates) {
    if (entry.captured) device.SetSamplerState(entry.stage, static_cast<D3DSAMPLERSTATETYPE>(entry.state), entry.value);
  }
  for (const SCapturedValue& entry : renderStates) {
    if (entry.captured) device.SetRenderState(static_cast<D3DRENDERSTATETYPE>(entry.state), entry.value);
  }
  // The FVF must go before the declaration: SetFVF replaces the device's current vertex
  // declaration and would undo the restored one.
  if (fvfCaptured) device.SetFVF(fvf);
  device.SetVertexDeclaration(declaration.get());
  device.SetIndices(indices.get());
  device.SetTexture(0, texture.get());
  declaration.reset();
  indices.reset();
  texture.reset();
}

std::optional<uint32_t> SDeviceState::RenderState(D3DRENDERSTATETYPE state) const {
  return Find(renderStates, 0, state);
}

std::optional<uint32_t> SDeviceState::SamplerState(D3DSAMPLERSTATETYPE type) const {
  return Find(samplerStates, 0, type);
}

}  // namespace articulated::detail
