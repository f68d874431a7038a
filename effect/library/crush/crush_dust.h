#pragma once
// The ground-break dust puff: a rising column, two flat rings and eight grains
// thrown out under gravity; alone, or laid out on a diamond of cells 5 units
// apart.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// Every piece takes `depthTest` and `startElapsed` (negative: a delay;
// positive: started part-way through its life). Pieces the managers refuse are
// left out. Always true.
bool SpawnCrushDust(const D3DXVECTOR3& position, bool depthTest, float size, float height, bool red, double lifetime,
                    double startElapsed);

// Puffs on every cell |i| + |j| <= radius - 1 (rows i along z outer, columns j
// along x inner), each row 0.02 s after the one of lower z, all after `delay`;
// nothing for a radius of 0 or less.
void SpawnCrushGrid(const D3DXVECTOR3& position, int radius, float size, double delay);

}  // namespace efEffect
