#pragma once
// Kyper bursts: sheet particles swooping out and down from a ring above a point, light streaks
// rising from a ring, and the whirl that stacks them with a column of spinning wind rings.
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// The quadratic Bezier from the start S through the control P to the end Q at t = ease(n).
MotionSignature TrackBezier3;

// Thirty "kyper0" particles from the sheet's second row, each 0 to 0.6 s after `delay`.
void SpawnKyperBurst(const D3DXVECTOR3& position, float particleSize, float radius, float height, double baseLife,
                     double delay);
// Thirty "ball_03" streaks standing along their paths up from a ring.
void SpawnRisingStreaks(const D3DXVECTOR3& position, float streakSize, float radius, double delay);
// Three bursts, a column of wind rings and a whirlwind.
void PlayKyperWhirl(const D3DXVECTOR3& position, float s);

// Ids 404, 405 and 466.
bool RegisterKyperArms(CEffectArmTable& arms);

}  // namespace efEffect
