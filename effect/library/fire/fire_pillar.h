#pragma once
// The fire pillar: fiery rings closing on the target, three smoke spirals climbing round it, then
// a drop rain of fire and a fire storm; the blue fire rain; and the smoke cloud spreading over a
// disc that faces the viewer.
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// start + (r sin g, h q, r cos g) with q = u², g = 3 pi q + phase, u = ease(elapsed / duration)
// and p = (phase, r, h): one and a half turns round the start while climbing. Always live.
MotionSignature MotionSpiralRise3;

void PlayFirePillar(const D3DXVECTOR3& position, float size);
void PlayFireRain(const D3DXVECTOR3& position);
void PlaySmokeCloud(const D3DXVECTOR3& position);

// Ids 4, 601, 727 and 728.
bool RegisterFirePillarArms(CEffectArmTable& arms);

}  // namespace efEffect
