/*
 * Turns two filter settings into Direct3D sampler states and writes them to a run of samplers;
 * without a device it does nothing.
 */
#include "device/graphics/drawing/graphic_sampler_filters.h"

#include <algorithm>

#include "device/graphics/drawing/graphic_device.h"

namespace {

uint32_t FilterOf(int setting) {
  if (setting <= 0) return D3DTEXF_POINT;
  return setting == 1 ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC;
}

// The settings come from the registry: past 2^16 no device filters any further, and the shift
// must stay defined.
uint32_t AnisotropyOf(int setting) {
  if (setting < 2) return 1;
  // Setting 2 gives 2, 5 gives 16, and 17 or more stays at 65536.
  return uint32_t{1} << std::min(setting - 1, 16);
}

}  // namespace

void ApplySamplerFilters(int minSetting, int magSetting, uint32_t samplers) {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return;
  // A sampler has one anisotropy limit for both filters, so the larger wins: settings 3 and 1 give
  // max(4, 1) = 4.
  const uint32_t anisotropy = std::max(AnisotropyOf(minSetting), AnisotropyOf(magSetting));
  for (uint32_t sampler = 0; sampler < samplers; ++sampler) {
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, FilterOf(minSetting));
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, FilterOf(magSetting));
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, anisotropy);
  }
}
