#pragma once
// What a plain arrow makes at its target: a hit burst of its level's strength, or the generic
// impact instead.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Levels 1 to 3 (1: flash, sparks and ring; 2 adds embers, a fireball ring and a circle; 3 a
// rotating hit); `leafBurst` adds falling leaves.
void SpawnArrowHitBurst(const D3DXVECTOR3& position, float size, int hitLevel, bool energy, bool leafBurst);
void SpawnArrowImpact(const D3DXVECTOR3& position, float size);

}  // namespace efEffect
