#pragma once
// The maple storm: the fire pillar's smoke column, five maple bursts climbing it and a hundred
// leaves tumbling down round it.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

void PlayMapleStorm(const D3DXVECTOR3& position);

// Id 595.
bool RegisterMapleStormArms(CEffectArmTable& arms);

}  // namespace efEffect
