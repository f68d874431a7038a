#pragma once
#include <cstdint>

// D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER and D3DSAMP_MAXANISOTROPY, in that order, of every sampler
// stage from `first` to `last` inclusive.
void SetSamplerFilters(uint32_t first, uint32_t last, uint32_t min_filter, uint32_t mag_filter,
                       uint32_t max_anisotropy);
