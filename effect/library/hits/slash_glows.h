#pragma once
// Glow flashes strung along a slash line in the plane of the screen, the fire spiral wrapped
// round them, and smoke laid on the skill-hit fountain.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Three glow flashes 72° off `angle`, shrinking (1.1, 0.8, 0.6 × scale) and 0.025 s apart.
void SpawnSlashGlowTrio(const D3DXVECTOR3& position, uint32_t coreColour, float scale, float angle,
                        uint32_t haloColour);
// Four fire arms unwinding half a turn in the plane of the screen, turning the other way when the
// slash points downwards, round a red trio and its sparks.
void SpawnFlameSpiralSlash(const D3DXVECTOR3& position, float scale, float angle);
// The skill-hit fountain with two smokes already 0.2 s into their own time.
void SpawnFountainSmoke(const D3DXVECTOR3& position, float scale);

// Ids 61, 175, 176, 183, 451, 452 and 620 to 622.
bool RegisterSlashGlowArms(CEffectArmTable& arms);

}  // namespace efEffect
