/*
 * Stores render and sampler states in `pipeline_->states` and reads them back, turning that
 * table's refusals into D3DERR_INVALIDCALL.
 */
#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/device/change_counts.h"

namespace platform::gfx {

// States only reach OpenGL at the next draw, so setting one is cheap and never touches the
// context.
HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  if (state == D3DRS_FOGENABLE || state == D3DRS_FOGEND) {
    // The old value has to be read before the write below replaces it; only a real change of these
    // two fog states is counted.
    uint32_t old = 0;
    if (pipeline_->states.GetRenderState(state, &old) && old != value) CountViewChange();
  }
  if (!pipeline_->states.SetRenderState(state, value)) return D3DERR_INVALIDCALL;
  // Reached only for an accepted state, and also when the value is the same as before.
  pipeline_->Touch();
  return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
  return pipeline_->states.GetRenderState(state, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) {
  return pipeline_->states.SetSamplerState(sampler, type, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) {
  return pipeline_->states.GetSamplerState(sampler, type, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace platform::gfx
