#pragma once
// The jitter and segment count a fading or running bolt takes from its path and width when its
// creator gives none.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct volt_shape_t {
  float jitter;
  int32_t count;
};

// With d = |A - B| + |C - B|: jitter d width / 10, count trunc(d / width / 5); a non-zero override
// wins. A zero width takes one segment.
volt_shape_t VoltShape(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float width,
                       float jitterOverride, int32_t countOverride);

}  // namespace efEffect
