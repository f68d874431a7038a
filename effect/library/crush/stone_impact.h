#pragma once
// Ground impacts built on the stone sprays and explosion flashes: a flare and a ring with either
// flying stones and an explosion or sparks and a second ring, and the ball of explosions.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// One ground impact. Always true.
bool SpawnStoneBurst(const D3DXVECTOR3& position, bool stones, double lifetime, float size, float height,
                     bool depthTest);
// Twenty flashes going off outwards 0.006 s apart, three spherical explosions and their sounds.
void SpawnExplosionBall(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
