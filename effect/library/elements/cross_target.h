#pragma once
// The target cross: three "cross_01" shrinking onto the point one after another.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// (t / 0.3)^(1/4) until 0.3, then 1.
float EaseRoot4Early(double t);

void SpawnCrossTarget(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
