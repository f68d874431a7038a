/*
 * Each save function reads the device's current value, writes the new one and returns a record
 * that the matching restore writes back. The record's state or type is filled in only after a
 * successful read, and that is what restore checks first. Without an application or device nothing
 * is changed.
 */
#include "device/graphics/drawing/d3d_state_guards.h"

#include "device/graphics/application/d3d_application.h"

namespace {

IDirect3DDevice9Ex* Device() {
  return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
}

}  // namespace

// Records of the same state must be restored in reverse order. If it goes from 1 to 2 and then to
// 3, the inner record holds 2 and the outer one 1, so restoring the outer one last brings back 1.
SavedRenderState SaveAndSetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  SavedRenderState saved;
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr || FAILED(device->GetRenderState(state, &saved.value))) return saved;
  saved.state = state;
  device->SetRenderState(state, value);
  return saved;
}

void RestoreRenderState(const SavedRenderState& saved) {
  if (saved.state == kUnchangedState) return;
  // The device is looked up again because the record keeps no pointer to it.
  if (IDirect3DDevice9Ex* device = Device()) {
    device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(saved.state), saved.value);
  }
}

SavedSamplerState SaveAndSetSamplerState(D3DSAMPLERSTATETYPE type, uint32_t value) {
  SavedSamplerState saved;
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr || FAILED(device->GetSamplerState(0, type, &saved.value))) return saved;
  saved.type = type;
  // The record's sampler member stays at its default 0, which is the sampler written here.
  device->SetSamplerState(0, type, value);
  return saved;
}

void RestoreSamplerState(const SavedSamplerState& saved) {
  if (saved.type == kUnchangedState) return;
  if (IDirect3DDevice9Ex* device = Device()) {
    device->SetSamplerState(saved.sampler, static_cast<D3DSAMPLERSTATETYPE>(saved.type),
                            saved.value);
  }
}

SavedTextureStageState SaveAndSetTextureStageState(D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  SavedTextureStageState saved;
  IDirect3DDevice9Ex* device = Device();
  if (device == nullptr || FAILED(device->GetTextureStageState(0, type, &saved.value))) return saved;
  saved.type = type;
  device->SetTextureStageState(0, type, value);
  return saved;
}

void RestoreTextureStageState(const SavedTextureStageState& saved) {
  if (saved.type == kUnchangedState) return;
  if (IDirect3DDevice9Ex* device = Device()) {
    device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(saved.type), saved.value);
  }
}
