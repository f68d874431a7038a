#pragma once
// The riser circle: a large magic circle turning from red to green while CUpper risers march out
// along five spokes and go once around its rim; and the fire rings: a fast flame spiral, then
// three rings of smoky fires flaring up one after another around a point.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// 157 risers: 55 on the spokes, 102 on the rim.
void SpawnUpperCircle(const D3DXVECTOR3& position, float size);
// A fast flame spiral, then 24 fires at radii 6, 12 and 18 times the size, the middle ring turned by half a step.
void SpawnFireRings(const D3DXVECTOR3& position, float size);

// Ids 423 and 680.
bool RegisterRiserCircleArms(CEffectArmTable& arms);

}  // namespace efEffect
