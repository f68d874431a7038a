#pragma once
// The growing rings most skill effects open with: one ring after a start delay, and the trio of
// two "circle_11" rings 0.08 s apart under a white "circle_04" twice their size.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// SpawnBillboard, then its start delay.
void SpawnBillboardAfter(const char* texture, const D3DXVECTOR3& position, double lifetime, float halfSize,
                         uint32_t colour, int layer, double delay);

// Screen-facing on layer 5, or lying flat on the ground.
void SpawnRingTrio(const D3DXVECTOR3& position, float halfSize, uint32_t colour, bool lyingFlat);

}  // namespace efEffect
