/*
 * Builds a scroll transform from speed and time, optionally on top of a fixed scale and turn.
 */
#include "model/extension/scroll_matrix.h"

#include <cmath>

namespace {

// Drops whole repeats and keeps the sign: -1.25 gives -0.25.
float FractionTowardZero(float value) { return value - std::trunc(value); }

}  // namespace

D3DXMATRIX* MakeScrollMatrix(D3DXMATRIX* out, const D3DXVECTOR2& speed, float time, bool scaled, bool animated) {
  const float u = FractionTowardZero(speed.x * time);
  const float v = FractionTowardZero(speed.y * time);
  if (!scaled) {
    D3DXMatrixIdentity(out);
  } else {
    D3DXMATRIX scaling;
    D3DXMATRIX rotation;
    D3DXMatrixScaling(&scaling, animated ? 0.98f : 0.6f, animated ? 0.98f : 0.5f, 0.0f);
    D3DXMatrixRotationZ(&rotation, 2.0f * D3DX_PI / 100.0f);
    D3DXMatrixMultiply(out, &scaling, &rotation);
  }
  // Written after the multiplication, so the offset itself is neither scaled nor turned.
  out->_31 = u;
  out->_32 = v;
  return out;
}
