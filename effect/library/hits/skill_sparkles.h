#pragma once
// The 32 sparkles of the skill and glow spark hits: flying out into a ball of 0.8 of the scale,
// each starting up to 0.2 s late.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnSkillSparkles(const D3DXVECTOR3& position, float scale, uint32_t colour);

}  // namespace efEffect
