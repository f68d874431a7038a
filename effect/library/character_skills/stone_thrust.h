#pragma once
// The stone thrust: stones thrown forward along the attacker's facing and scattered upwards,
// ground rings standing across the thrust, a radial spark burst and a thrust hit.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnStoneThrust(const D3DXVECTOR3& position, float scale, float facing);

}  // namespace efEffect
