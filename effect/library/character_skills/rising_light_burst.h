#pragma once
// Ground rings, a rotating blow and eighty streaks of light rising from a ring round the point.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnRisingLightBurst(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
