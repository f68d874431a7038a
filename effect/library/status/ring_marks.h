#pragma once
// Stacks of three rings over a target as status marks: rings spiralling in and shrinking, rings
// shrinking late, and rings that pulse and then settle at half size; with the easings and the
// spiral track they run on.
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// 1 until 0.2, falling to 0 by 0.6.
float EaseHoldFade(double t);
// 0 until 0.65, then rising to 1.
float EaseLateRise65(double t);
// 0 until 0.3, then rising to 1.
float EaseLateRise30(double t);
// 0 until 0.2, a hump up to 1 and back by 0.6, a quarter sine up to 1 by 0.8, then 1.
float EasePulseThenRise(double t);

// start + (r sin angle, 0, r cos angle), k = ease(elapsed / life), r = k P.x, angle = P.y + k P.z.
MotionSignature TrackSpiral3;

void PlayRingSpiral(const D3DXVECTOR3& position, float s);
void PlayRingStack(const D3DXVECTOR3& position, float s);
void PlayRingPulse(const D3DXVECTOR3& position, float s);

// Ids 388, 651 and 661.
bool RegisterRingMarkArms(CEffectArmTable& arms);

}  // namespace efEffect
