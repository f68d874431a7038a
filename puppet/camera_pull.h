#pragma once
// Moves a point towards the camera eye by `distance`, but never closer than the smaller of its
// old distance and 5 units; `factor` becomes new distance / old distance. False, and nothing
// changed, for a distance of 0 or a point at the eye.
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::puppet {

bool camera_pull(D3DXVECTOR3& position, float& factor, float distance);

}  // namespace velkor::puppet
