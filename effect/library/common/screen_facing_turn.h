#pragma once
// The camera-facing turn of the billboard view: a turn about the vertical by the view's yaw, about
// its right vector by its pitch and about its direction by its roll, so that (x, y, 0) lies in
// the plane of the screen.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

D3DXMATRIX ScreenFacingTurn();
// The direction the camera looks along, flattened onto the ground (0 when it looks straight down).
D3DXVECTOR3 FlatViewDirection();

}  // namespace efEffect
