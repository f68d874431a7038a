#pragma once
// A red spark burst under two orange shine flashes: the flash of a blow landing.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

void SpawnStrikeFlash(const D3DXVECTOR3& position, float size);

}  // namespace efEffect
