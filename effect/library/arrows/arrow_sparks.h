#pragma once
// What an arrow throws off: thin streak sparks flying outwards and back from a ring round its
// path, short tubes widening round the path, and the embers of its arrival burst.
#include <cstdint>

#include "effect/model/float_color.h"
#include "platform/gfx/math/d3dx_math.h"

class CPrimitive;

namespace efEffect {

class CEffectModel;

// `colour`'s alpha is not used. Null when the spark cannot be registered.
CPrimitive* SpawnArrowStreak(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const float_color_t& colour,
                             float spread, float size);
// A tube standing along `direction`; null when its mesh cannot be built.
CEffectModel* SpawnArrowRing(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const float_color_t& colour,
                             float size);
// 24 rising embers in the colour with alphas 128 to 254, and a light of the colour.
void SpawnEmberBurst(const D3DXVECTOR3& position, uint32_t colour, float scale);

}  // namespace efEffect
