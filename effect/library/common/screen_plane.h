#pragma once
// Directions in the plane of the screen: the turn that takes (0, 0, 1) onto the camera's
// viewing direction and (0, 1, 0) onto its up vector, identity while no camera is set.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

D3DXMATRIX ScreenPlaneTurn();

}  // namespace efEffect
