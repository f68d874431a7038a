#pragma once
// A paper charm thrown onto a point: it spins in shrinking and, landing, either rests with a
// glow and two sparks (strong) or slips down and away.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Kind 1 to 7 picks the paper's colour, any other white. Returns the landing time, delay + 0.7.
double SpawnCharmCards(const D3DXVECTOR3& position, int kind, float size, bool strong, double delay);

}  // namespace efEffect
