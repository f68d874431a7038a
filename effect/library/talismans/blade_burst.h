#pragma once
// A burst of light and wind at a height over a point: converging glows, rings, cylinder waves,
// two counter-turning light cylinders rising to the height and ten wind streaks.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void PlayBladeBurst(const D3DXVECTOR3& position, float height, float size);

}  // namespace efEffect
