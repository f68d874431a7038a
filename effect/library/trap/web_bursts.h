#pragma once
// Springing a trap: the web and ring flash while six webs spin open; and a fountain of sparks
// over flat swirls, one swirl per 0.1 s of a requested time.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnSpiderwebBurst(const D3DXVECTOR3& position, float scale);
// trunc(duration / 0.1) swirls, at most 200, none for a duration that is not a positive number.
void SpawnSwirlSparkFountain(const D3DXVECTOR3& position, float scale, double duration);

}  // namespace efEffect
