#pragma once
// The unit auras' rings: ten rising puffs on a circle around a centre, each a SpawnBallBillboard
// of 1.0 s; the auras call them each time they emit, and six effect ids start them once.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

void SpawnAuraRedRing(const D3DXVECTOR3& centre, float radius, float halfSize);
// Two puffs at each point, 0.6 above the centre: the dark-edged one on layer 2, then a faint one.
void SpawnAuraSmokeRing(const D3DXVECTOR3& centre, float radius, float halfSize);
void SpawnAuraWateryRing(const D3DXVECTOR3& centre, float radius, float halfSize);
void SpawnAuraBlueSmokeRing(const D3DXVECTOR3& centre, float radius, float halfSize);
// Colour index 0 to 7; any other index takes 0, whose puffs are invisible.
void SpawnAuraPulseRing(const D3DXVECTOR3& centre, int32_t colourIndex, float radius, float halfSize);
// Elements 1 to 7 and 12 have their colours; every other value the white ring.
void SpawnAuraElementRing(const D3DXVECTOR3& centre, int32_t element, float radius, float halfSize);

// Ids 570 to 574 and 699.
bool RegisterAuraRingArms(CEffectArmTable& arms);

}  // namespace efEffect
