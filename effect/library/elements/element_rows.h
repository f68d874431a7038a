#pragma once
// Element rows: a burst of one element at a point and, for longer rows, pairs of smaller bursts
// stepping out along the world x axis, each burst a callback of its element.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

using element_burst_fn = void (*)(const D3DXVECTOR3& position, float size, double delay);

void SpawnFireBurst(const D3DXVECTOR3& position, float size, double delay);
void SpawnWaterBurst(const D3DXVECTOR3& position, float size, double delay);
void SpawnWindBurst(const D3DXVECTOR3& position, float size, double delay);
void SpawnThunderBurst(const D3DXVECTOR3& position, float size, double delay);
void SpawnEarthBurst(const D3DXVECTOR3& position, float size, double delay);
void SpawnIceBurst(const D3DXVECTOR3& position, float size, double delay);

// The burst of an element; null for those without one.
element_burst_fn ElementBurst(int element);

// 1, 5 or 7 bursts for a count of 1, 2 or 3, and the row's sounds; nothing for an element
// without a burst.
void SpawnElementRow(const D3DXVECTOR3& position, int element, float size, int count);

// Ids 610-612 (water), 636-638 (fire), 639-641 (ice), 642-644 (thunder), 645-647 (earth) and 648-650 (wind).
bool RegisterElementRowArms(CEffectArmTable& arms);

}  // namespace efEffect
