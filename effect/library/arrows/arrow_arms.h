#pragma once
// The arrow launchers: shots with muzzle flashes, and arcing arrows that burst on arrival.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CArrow;
class CEffectArmTable;

// Shot levels 1 to 3: the arrow, four muzzle flashes and three muzzle rings at the launch point.
void LaunchArrowShot1(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy, double flightTime);
void LaunchArrowShot2(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy, double flightTime);
void LaunchArrowShot3(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy, double flightTime);

// Plain arrows of hit levels 1 to 3 over an apex `arcHeight` above the midpoint.
CArrow* LaunchArcArrow1(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale,
                        double flightTime);
CArrow* LaunchArcArrow2(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale,
                        double flightTime);
CArrow* LaunchArcArrow3(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale, bool impact,
                        double flightTime);

// Ids 69-71, 74-76, 225-227, 237-239, 245, 265-267, 271-276, 324-329, 379, 593 and 615.
bool RegisterArrowArms(CEffectArmTable& arms);

}  // namespace efEffect
