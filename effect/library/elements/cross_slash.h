#pragma once
// A cross of slash marks: parallel streak pairs at a rotation and its opposite, followed by
// sparks and flashes.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Two "hit2" streaks offset along their axis that contract from long and thin to short and wide.
void SpawnSlashStreaks(const D3DXVECTOR3& position, float scale, float rotation, float stretch, double lifetime);

void SpawnCrossSlash(const D3DXVECTOR3& position, float scale, float rotation);

}  // namespace efEffect
