#pragma once
// Changing one render state, or one state of sampler 0 or of texture stage 0, of
// g_D3DApplication's device for a scope: save the value in force, set the new one, and later
// write the saved value back. Render thread only.
#include <climits>
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_states.h"

// A guard whose state could not be read changed nothing; its restore does nothing either.
inline constexpr uint32_t kUnchangedState = INT_MAX;

struct SavedRenderState {
  uint32_t state = kUnchangedState;
  uint32_t value = 0;
};

struct SavedSamplerState {
  uint32_t sampler = 0;
  uint32_t type = kUnchangedState;
  uint32_t value = 0;
};

struct SavedTextureStageState {
  uint32_t type = kUnchangedState;
  uint32_t value = 0;
};

SavedRenderState SaveAndSetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
void RestoreRenderState(const SavedRenderState& saved);

SavedSamplerState SaveAndSetSamplerState(D3DSAMPLERSTATETYPE type, uint32_t value);
void RestoreSamplerState(const SavedSamplerState& saved);

SavedTextureStageState SaveAndSetTextureStageState(D3DTEXTURESTAGESTATETYPE type, uint32_t value);
void RestoreTextureStageState(const SavedTextureStageState& saved);
