#pragma once
// The dust a dashing unit raises: one smoke puff of the effect library.
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::Interface {

// Nothing while the effect library has installed no smoke puff.
void spawn_dust_puff(const D3DXVECTOR3& at, float size);

}  // namespace velkor::Interface
