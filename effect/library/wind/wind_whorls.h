#pragma once
// Wind whorls: turning, growing "wind_00" swirls in steps 0.05 s apart, each step a whorl that
// doubles and turns in its first fifth, a fainter one after it and, with a spread, a white one
// growing to the spread; facing the camera, or lying on the ground in fixed colours.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// n steps; a spread k of 0 or less leaves out the white whorl.
void SpawnWindWhorl(const D3DXVECTOR3& position, uint32_t colour, float size, int steps, float spread);
// Three steps.
void SpawnGroundWindWhorl(const D3DXVECTOR3& position, float size, float spread);

// Ids 441, 442 and 443.
bool RegisterWindWhorlArms(CEffectArmTable& arms);

}  // namespace efEffect
