#pragma once
// The user's texture filters put on the device's samplers.
#include <cstdint>

// Samplers 0 to `samplers` - 1 get MINFILTER and MAGFILTER from the two settings (0 point,
// 1 linear, 2 and above anisotropic) and MAXANISOTROPY 2^(setting - 1) of the larger setting.
void ApplySamplerFilters(int minSetting, int magSetting, uint32_t samplers);
