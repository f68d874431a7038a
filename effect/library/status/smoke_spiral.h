#pragma once
// Status marks of webs and dark smoke: spider webs flung over a target, a spiral of dark and
// purple smoke winding in, in the plane facing the viewer, before two poison clouds, and a
// black and red poison pair.
#include <cstdint>

#include "effect/billboard/billboard.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

void PlaySpiderWeb(const D3DXVECTOR3& position, float s);

// 800 puffs in two point-symmetric arms winding in from `radius` through `turn` radians over
// `duration` seconds, then a black and a purple poison cloud.
void PlaySmokeSpiral(const D3DXVECTOR3& position, float s, float radius, float turn, double duration);

// A "smoke_00" puff thrown out up to `spread` sizes and rising; null when refused.
CBillboard* SpawnThrownSmokePuff(const D3DXVECTOR3& position, uint32_t colour, float z, float spread, int layer,
                                 double lifetime, double startElapsed);

void PlayPoisonRedDark(const D3DXVECTOR3& position, float s);

// Ids 93, 94, 396, 397 and 724.
bool RegisterSmokeSpiralArms(CEffectArmTable& arms);

}  // namespace efEffect
