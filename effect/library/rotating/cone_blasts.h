#pragma once
// Bright orange-red cones shot along a direction that close into spikes: the blast of a sweeping
// blow, and the four-cone wave under a rotating hit.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectModel;

// Where one orange-red cone starts and ends and how it is made.
struct orange_cone_t {
  D3DXVECTOR3 from;
  D3DXVECTOR3 fromScale;
  D3DXVECTOR3 to;
  D3DXVECTOR3 toScale;
  D3DXVECTOR3 axis;  // used as given
  double lifetime;
  float bottomRadius;  // the top radius is 1.2
  double delay;
};

// An "effect06" cone, transparent at its open end and bright at its tip, sliding and stretching
// by EaseSqrt while it fades in and out; null when its mesh cannot be built (nothing is left).
CEffectModel* SpawnOrangeCone(const orange_cone_t& cone);

// Two cones 0.1 s apart stretching from 7.5 to 30 units along the direction, after `delay`.
void SpawnConeBlast(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, double delay);
// Four cones 0.08 s apart along the yaw (0: +z, pi/2: +x) over a rotating hit.
void SpawnConeWaveHit(const D3DXVECTOR3& position, float yaw);

}  // namespace efEffect
