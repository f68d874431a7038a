#pragma once
// The whirlwind spell: a column of spinning wind rings, thirty spiral streams of falling crosses
// and two cure columns, all started at once.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

void SpawnWhirlwind(const D3DXVECTOR3& position, float size);

// Id 421.
bool RegisterWindColumnArms(CEffectArmTable& arms);

}  // namespace efEffect
