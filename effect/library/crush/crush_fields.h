#pragma once
// Crush fields: dust diamonds under a rotating hit, and crushing ground breaks
// ("crush_break" pushed up) on diamonds of 5, 13 and 25 cells 5 units apart.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CCrush;

// One crush of factor k at `cell`, sunk k below the ground height `groundY`,
// its "crush_break" model loaded (without it the crush ends at its first
// update).
CCrush* RaiseGroundCrush(const D3DXVECTOR3& cell, float groundY, float k);

// A dust diamond of 13 cells with a rotating hit and its sounds.
void PlayRockSmash(const D3DXVECTOR3& position, float scale);
// Five cells, each with a dust puff (rows staggered) and a crush, all after
// `delay`.
void PlayCrushCross(const D3DXVECTOR3& position, float scale, double delay);
// Thirteen crushes and their sounds.
void PlayCrushDiamond(const D3DXVECTOR3& position, float scale);
// Twenty-five crushes and their sounds.
void PlayCrushWideDiamond(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
