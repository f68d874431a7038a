/*
 * Applies one set of filter settings to a range of sampler stages, and does nothing without a
 * device.
 */
#include "model/field/sampler_filters.h"

#include "device/graphics/application/d3d_application.h"

void SetSamplerFilters(uint32_t first, uint32_t last, uint32_t min_filter, uint32_t mag_filter,
                       uint32_t max_anisotropy) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  // The counter is 64-bit so that the loop still ends when `last` is the largest 32-bit value.
  for (uint64_t stage = first; stage <= last; ++stage) {
    const auto sampler = static_cast<uint32_t>(stage);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, min_filter);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, mag_filter);
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, max_anisotropy);
  }
}
