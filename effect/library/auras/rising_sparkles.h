#pragma once
// A shower of 120 glints appearing one after another over 1.2 s on a disc, drifting upwards as
// they fade.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnRisingSparkles(const D3DXVECTOR3& centre, uint32_t colour, float radius, int layer);
void SpawnRisingSparklesPurple(const D3DXVECTOR3& centre, float radius);

}  // namespace efEffect
