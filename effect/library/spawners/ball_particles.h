#pragma once
// Thirty glowing motes over a disc that rise, stretch and take their full colour as they fade.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Mote i starts 0.01 i + `delay` seconds late; a mote its manager refuses is skipped.
void SpawnBallParticles(const D3DXVECTOR3& position, uint32_t colour, float size, int layer, double delay);

}  // namespace efEffect
