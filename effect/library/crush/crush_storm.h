#pragma once
// The crush storm: a fire storm and an ice burst at the centre, crushes on the centre and the
// outer ring of a 7 x 7 diamond, lightning strikes on its middle ring, wind swirls and a chord.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

// A "wind_03" swirl widening from nothing to `size` on `layer` while it turns; null when refused.
CBillboard* SpawnWindSwirl(const D3DXVECTOR3& position, uint32_t colour, float size, int layer, double lifetime);

// Everything but the fire storm, the ice burst, the swirls, the crushes' rings and columns and
// the last two sounds starts 0.3 s late.
void PlayCrushStorm(const D3DXVECTOR3& position);

}  // namespace efEffect
