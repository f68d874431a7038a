#pragma once
// A smoke puff that rises and stretches into a tall tongue.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

// A "smoke_00" billboard of half size (0.4 to 0.6) × `size` rising `rise` while it grows to 2.4
// times its width and 2.4 × `stretch` times its width in height; null when it cannot be
// registered.
CBillboard* SpawnRisingSmoke(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float size, float rise,
                             float stretch);

}  // namespace efEffect
