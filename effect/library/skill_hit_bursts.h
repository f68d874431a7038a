#pragma once
// Bursts the skill effects share: the ball hit burst of glow, rings and falling sparks, the
// smoke and shock-wave burst, and the burst before a rotating blow.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// A "ball_05" glow, the flat rings "circle_02" and "circle_04" and eight "ball_02" sparks thrown
// out under gravity, red or orange; every particle takes `depthTest` and `startElapsed` (a
// negative value delays the whole burst).
void SpawnBallHitBurst(const D3DXVECTOR3& position, bool depthTest, float innerSize, float outerSize, bool redSet,
                       double lifetime, double startElapsed);
// An "effect06" shock wave on the ground under "smoke_00" puffs, with its five sounds.
void SpawnSmokeShockBurst(const D3DXVECTOR3& position, float scale);
// A glow and a ring wave facing the camera.
void SpawnRotateBlowBurst(const D3DXVECTOR3& position, float scale);
// A spark-shine hit and a circle flash under four showers of "maple" leaves, two white, two red.
void SpawnMapleLeafHit(const D3DXVECTOR3& position, float size);

}  // namespace efEffect
