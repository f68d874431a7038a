#pragma once
// Bursts the skill effects share: the smoke and shock-wave burst, and the burst before a
// rotating blow.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

// An "effect06" shock wave on the ground under "smoke_00" puffs, with its five sounds.
void SpawnSmokeShockBurst(const D3DXVECTOR3& position, float scale);
// A glow and a ring wave facing the camera.
void SpawnRotateBlowBurst(const D3DXVECTOR3& position, float scale);
// A spark-shine hit and a circle flash under four showers of "maple" leaves, two white, two red.
void SpawnMapleLeafHit(const D3DXVECTOR3& position, float size);

}  // namespace efEffect
