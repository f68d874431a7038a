#pragma once
// The axis and angle of the rotation that turns one vector onto another, as the effects have
// always worked it out: the axis is the cross product left unnormalised and the angle comes
// from its length, so the result is only a true rotation for unit vectors.
#include <cmath>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

inline D3DXVECTOR3 AxisAngleBetween(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  constexpr float kParallel = 1e-6f;
  D3DXVec3Cross(axis, &from, &to);
  const float length = D3DXVec3Length(axis);
  if (length >= kParallel) {
    // Rounding can leave a unit cross product a hair above 1, where asin has no value.
    *angle = std::asin(length < 1.0f ? length : 1.0f);
  } else {
    *angle = 0.0f;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVec3Cross(axis, &up, &from);
    if (D3DXVec3Length(axis) < kParallel) {
      const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
      D3DXVec3Cross(axis, &forward, &from);
    }
  }
  if (D3DXVec3Dot(&from, &to) < 0.0f) *angle = D3DX_PI - *angle;
  return *axis;
}

// The rotation turning the up axis onto `direction`.
inline D3DXMATRIX TurnUpOnto(const D3DXVECTOR3& direction) {
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  AxisAngleBetween(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), direction);
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

}  // namespace efEffect
