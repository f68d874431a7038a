#pragma once
// The rotation that turns one direction onto another.
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

struct vector_rotation_t {
  D3DXVECTOR3 axis{};  // unit length
  float angle = 0.0f;  // radians
};

// False, with nothing written, when the directions are parallel (or either is zero).
bool RotationBetweenVectors(const D3DXVECTOR3& from, const D3DXVECTOR3& to, vector_rotation_t* rotation);

}  // namespace efEffect
