#pragma once
// Bubbles: one rising and swaying with a four-frame sprite, and a burst of flashes, streaks,
// rings and glitters.
#include "effect/motion.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;
struct SEffectRequest;

// lerp(S, P, ease(t)) + Q (0.2 + 0.8 t) sin(3 pi t), t = elapsed / duration in single precision:
// one and a half swings whose amplitude grows from 0.2 to 1 of Q. Always running.
MotionSignature TrackSwayLerp3;

// A "bubble_00" sprite rising 4 × `scale` in 1.8 s, swaying to −x or +x at random.
void SpawnRisingBubble(const D3DXVECTOR3& position, float scale);
// Three flashes, eight streaks, two rings and twenty "Bubble_add" glitters (not scaled), with
// "sb002" and "sb005".
void SpawnBubbleBurst(const SEffectRequest& request);

// Ids 284 and 287.
bool RegisterBubbleArms(CEffectArmTable& arms);

}  // namespace efEffect
