#pragma once
// A closing spiral of 51 flame pairs lit one after another towards the centre, where the last
// pair burns large; then wind rings, waves and concentration glows. `tempo` 2 plays it in half
// the time.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnFlameSpiral(const D3DXVECTOR3& p, float k, float tempo);

}  // namespace efEffect
