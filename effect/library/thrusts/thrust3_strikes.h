#pragma once
// The launchers of the third spear thrust: the thrust with its sounds, the strike that adds
// ground rings facing it and a radial spark burst, the volt thrust that adds a lightning volt;
// and the radial spark burst itself, 24 thin sparks flying out in the plane of the screen.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// A warm thrust of half the scale, starting `delay` seconds late with its sounds.
void SpawnHitThrust3(const D3DXVECTOR3& position, float scale, const D3DXVECTOR3& direction, double delay);
// Along (sin angle, 0, cos angle).
void SpawnHitThrust3Facing(const D3DXVECTOR3& position, float scale, float angle);
void SpawnThrust3Strike(const D3DXVECTOR3& position, float scale, const D3DXVECTOR3& direction);
void SpawnThrust3StrikeFacing(const D3DXVECTOR3& position, float scale, float angle);
void SpawnVoltThrust(const D3DXVECTOR3& position, float scale, float angle);
// `colour` 0 is white; its alpha byte is not used.
void SpawnRadialSparkBurst(const D3DXVECTOR3& position, uint32_t colour, float scale);

// Ids 90, 189, 191, 231-233, 249, 259-261, 385, 663 and 664.
bool RegisterHitThrust3Arms(CEffectArmTable& arms);

}  // namespace efEffect
