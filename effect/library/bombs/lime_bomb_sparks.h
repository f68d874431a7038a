#pragma once
// The fire pieces of the lime and sheena bombs: a spark drifting out and climbing ever faster,
// and a thin flame streak stretched along its flight.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

// Null when the manager refuses it.
CBillboard* SpawnRisingSpark(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float size,
                             double startElapsed);

// An "effect06" flame around `position`, living 0.4 to 0.6 of `baseLifetime`.
void SpawnFireStreak(const D3DXVECTOR3& position, double baseLifetime, float size);

}  // namespace efEffect
