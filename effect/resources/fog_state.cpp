/*
 * Takes over the device's fog settings and computes the fog a vertex gets from them. Capture fills
 * the fields that ApplyToColor reads, so it has to run first. ApplyToColor goes by `mode` and does
 * not look at `enabled`.
 */
#include "effect/resources/fog_state.h"

#include <bit>
#include <cmath>

#include "device/graphics/drawing/graphic_device.h"

namespace {

// e as the single-precision constant the factors were computed with.
constexpr float kE = 2.7182819843292236f;

bool Read(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state, uint32_t* value) {
  return SUCCEEDED(device->GetRenderState(state, value));
}

// Direct3D hands float render states over as the bits of a 32-bit integer, so they are
// reinterpreted, not converted.
bool ReadFloat(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state, float* value) {
  uint32_t bits = 0;
  if (!Read(device, state, &bits)) return false;
  *value = std::bit_cast<float>(bits);
  return true;
}

}  // namespace

bool SFogState::Capture() {
  // Cleared first, so that each early return below leaves the snapshot disabled.
  enabled = false;
  mode = 0;
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return false;
  uint32_t value = 0;
  if (!Read(device, D3DRS_FOGENABLE, &value) || value == 0) return false;
  if (!Read(device, D3DRS_RANGEFOGENABLE, &value)) return false;
  // Range fog is worked out per vertex, so its mode is in the vertex state; otherwise the table
  // mode is read.
  modeState = value == 1 ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE;
  if (!Read(device, static_cast<D3DRENDERSTATETYPE>(modeState), &value)) return false;
  mode = static_cast<int32_t>(value);
  if (mode == D3DFOG_EXP || mode == D3DFOG_EXP2) {
    if (!ReadFloat(device, D3DRS_FOGDENSITY, &density)) return false;
  } else if (mode == D3DFOG_LINEAR) {
    if (!ReadFloat(device, D3DRS_FOGSTART, &density) || !ReadFloat(device, D3DRS_FOGEND, &end)) return false;
  }
  if (!Read(device, D3DRS_FOGCOLOR, &color)) return false;
  enabled = true;
  return true;
}

// The factor is 1 for no fog and 0 for full fog. Linear fog from 10 to 110 at distance 60 gives 50
// / 100 = 0.5 and alpha 127; EXP with density 0.1 at distance 10 gives about 0.368 and alpha 93.
uint32_t SFogState::ApplyToColor(float distance, uint32_t colorIn) const {
  float factor = 0.0f;
  switch (mode) {
    case D3DFOG_EXP: factor = 1.0f / std::pow(kE, distance * density); break;
    case D3DFOG_EXP2: {
      const float scaled = distance * density;
      factor = 1.0f / std::pow(kE, scaled * scaled);
      break;
    }
    case D3DFOG_LINEAR: factor = (end - distance) / (end - density); break;
    default: return colorIn;
  }
  // NaN (a start equal to the end at that distance) counts as no fog.
  if (!(factor >= 0.0f)) factor = 0.0f;
  // Linear fog goes above 1 for distances before its start.
  if (factor > 1.0f) factor = 1.0f;
  const uint32_t alpha = static_cast<uint32_t>(factor * 255.0f);
  return (colorIn & 0x00FFFFFFu) | (alpha << 24);
}
